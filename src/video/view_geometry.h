// Where the views of the frame buffer land on the screen, by screen mode and
// size: the window drivers' client rectangles and the full-screen driver's
// surface positions. Pure functions, shared by the drivers and the tests.
#pragma once

#include <cstdint>

#include "video/video.h"

// A client-area rectangle a view's source rectangle is copied or stretched to.
struct ClientRect {
    int64_t x, y, width, height;
};

// The window drivers: false when the screen mode shows no views.
// `half`: "Small size" (a 320 x 240 client area).
bool window_view_rect(const View& view, int32_t screen_mode, bool half, ClientRect* out);

// The full-screen driver: the destination position handed to the copy, and
// whether the copy doubles every pixel (and its position).
struct SurfacePlace {
    int64_t x, y;
    bool doubled;
};
bool fullscreen_view_place(const View& view, int32_t screen_mode, bool half, SurfacePlace* out);
