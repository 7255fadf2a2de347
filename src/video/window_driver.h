// What the DIB-section and WinG drivers share: the frame buffer is the pixel
// memory of a 640 x 600 8-bit bitmap with its own colour table, shown in the
// main window's client area through the platform's indexed blits. Each driver
// keeps its own record (a switch from one to the other has both for a moment)
// and calls these with it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "picture/palette.h"
#include "video/video.h"

struct WindowDriverState {
    std::unique_ptr<uint8_t[]> pixels;  // the bitmap's pixel memory
    std::array<Rgb, 256> colours{};     // its colour table (the logical palette's colours)
};

// The parts of `start` and `stop` after the driver's own checks: the pixel
// memory (`bitmap_failure` is the message when it cannot be had), the copy
// and the previous driver's stop, the palette from the shared palette, and
// the current table.
int window_driver_start(WindowDriverState& s, const VideoDriver& table, int mode,
                        uint8_t* previous_buffer, DriverStopFn previous_stop,
                        const char* bitmap_failure);
int window_driver_stop(WindowDriverState& s);

int window_driver_begin_display();
int window_driver_end_display();
int window_driver_present(WindowDriverState& s);
int window_driver_fit_window();
int window_driver_acquire_system_palette();
int window_driver_release_system_palette();
int window_driver_allows_event(int event, bool script_running);

// Computes the tone range into the colour table. (A true-colour screen has
// no palette object to rebuild, so taking or giving back the system palette
// only changes its flag.)
void window_driver_apply_palette(WindowDriverState& s);
