#include "video/view_geometry.h"

bool window_view_rect(const View& v, int32_t screen_mode, bool half, ClientRect* out) {
    const int64_t x = v.dst_x, y = v.dst_y, w = v.width, h = v.height;
    if (!half) {
        switch (screen_mode) {
            case 0:
                *out = {2 * x, 2 * y + 40, 2 * w, 2 * h};
                return true;
            case 1:
                *out = {x, y + 40, w, h};
                return true;
            case 2:
                *out = {2 * x, 2 * y, 2 * w, 2 * h};
                return true;
            case 3:
                *out = {x, y, w, h};
                return true;
            default:
                return false;
        }
    }
    // Halving rounds toward zero, as the division of the script's numbers does.
    switch (screen_mode) {
        case 0:
            *out = {x, y + 20, w, h};
            return true;
        case 1:
            *out = {x / 2, y / 2 + 20, w / 2, h / 2};
            return true;
        case 2:
            *out = {x, y, w, h};
            return true;
        case 3:
            *out = {x / 2, y / 2, w / 2, h / 2};
            return true;
        default:
            return false;
    }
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
