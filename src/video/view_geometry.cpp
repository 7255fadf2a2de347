#include "video/view_geometry.h"

bool window_view_rect(const View& v, int32_t screen_mode, bool half, ClientRect* out) {
    if (screen_mode < 0 || screen_mode > 3) return false;
    // Modes 0 and 2 show a 320-wide logical screen at twice its size, 1 and 3
    // a 640-wide one at its own; 0 and 1 leave a 40-pixel band at the top.
    const int64_t k = screen_mode % 2 == 0 ? 2 : 1;
    const int64_t band = screen_mode < 2 ? 40 : 0;
    const int64_t x = v.dst_x, y = v.dst_y, w = v.width, h = v.height;
    if (!half) {
        *out = {k * x, k * y + band, k * w, k * h};
    } else {
        // The half-size window shows the same at half; halving rounds toward zero.
        const int64_t d = 2 / k;
        *out = {x / d, y / d + band / 2, w / d, h / d};
    }
    return true;
}

bool fullscreen_view_place(const View& v, int32_t screen_mode, bool half, SurfacePlace* out) {
    const int64_t x = v.dst_x, y = v.dst_y;
    switch (screen_mode) {
        case 0:
            *out = half ? SurfacePlace{x + 160, y + 140, false} : SurfacePlace{x, y + 20, true};
            return true;
        case 1:
            *out = {x, y + 40, false};
            return true;
        case 2:
            *out = half ? SurfacePlace{x + 160, y + 120, false} : SurfacePlace{x, y, true};
            return true;
        case 3:
            *out = {x, y, false};
            return true;
        default:
            return false;
    }
}
