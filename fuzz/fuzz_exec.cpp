// Compiles arbitrary bytes as a script and, when they compile, runs a bounded
// number of interpreter steps in virtual time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compiler/compiler.h"
#include "config/settings.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "interpreter/run_steps.h"
#include "package/loader.h"
#include "platform/headless/headless.h"
#include "shell/engine_reset.h"
#include "video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each input starts from the program's start: nothing of the previous
    // input's sound, palettes or sections is left.
    platform_use(&HEADLESS_PLATFORM);
    headless.echo_messages = false;
    headless_reset();
    engine_reset();
    video_init();
    video_select(MODE_MEMORY);
    // The first byte picks the LOOP setting and some held keys.
    if (size > 0) {
        settings.LOOP = data[0] & 1;
        headless.held[0x0D] = data[0] & 2;
        headless.held[0x41] = data[0] & 4;
    }
    std::vector<uint8_t> text(data, data + size);
    text.resize(size + 15, 0);
    set_text_cursor(text.data(), size);
    if (!compile_script()) return 0;
    reset_run_state();
    interpreter.stopped = false;
    run_steps(20000);
    return 0;
}
