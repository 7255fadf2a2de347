// The devices of the main window: started when it is created, released when
// it is destroyed.
#pragma once

#include <cstdint>
#include <optional>

// The sound library, the random seed (`seed`, or the calendar time), the
// word-code area and the video driver of the GTYPE choice, falling back to
// Autodetect. 1 when a video driver started.
int start_devices(std::optional<uint32_t> seed);

void release_devices();

// Installs the video drivers the Mode menu chooses among.
void install_video_drivers();
