// The start of every engine test: the headless platform at its start, every
// module's state reset, and, for runs, the memory driver's zero frame buffer.
#pragma once

#include "platform/headless/headless.h"
#include "shell/engine_reset.h"
#include "video/video.h"

inline void reset_headless_engine() {
    platform_use(&HEADLESS_PLATFORM);
    headless.echo_messages = false;
    headless_reset();
    engine_reset();
}

inline void start_memory_driver() {
    video_init();
    video_select(MODE_MEMORY);
}
