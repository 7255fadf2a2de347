/*
 * Keeps a 640 x 600 picture of palette indices in ordinary memory and shows parts of it in a
 * window. Starting takes over from the previous driver and copies the shared palette, which
 * stopping writes back for whoever starts next. Begin and end display move video.driver_state
 * between ready and showing, and present blits views 0 to 7, or the raw buffer in debug mode.
 * Steps a driver may supply itself are reached through video.current.
 */
#include "video/window_driver.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "config/settings.h"
#include "platform/platform.h"
#include "video/view_geometry.h"

namespace {

constexpr Rgb BLACK{0, 0, 0};

// Limits the value to 2^30 either way so that the cast to int cannot overflow: 3000000000 becomes
// 1073741824.
int clamp_int(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
}

void blit(const WindowDriverState& s, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
          const ClientRect& to) {
    platform->blit_indexed(s.pixels.get(), FB_PITCH, FB_ROWS, s.colours.data(), clamp_int(sx),
                           clamp_int(sy), clamp_int(sw), clamp_int(sh), clamp_int(to.x),
                           clamp_int(to.y), clamp_int(to.width), clamp_int(to.height));
}

// Debug mode: the raw frame buffer from view 8's origin, Page Down and Page
// Up moving it to row 120 and back to row 0.
void present_raw(const WindowDriverState& s) {
    View& v8 = video.views[8];
    // Row 120 is the last start that still fills 480 rows out of 600. The shared view is changed,
    // so the position stays after the key is released.
    if (platform->key_down(VK_NEXT)) v8.src_y = 120;
    if (platform->key_down(VK_PRIOR)) v8.src_y = 0;
    if (settings.HALFSIZE)
        blit(s, v8.src_x, v8.src_y, FB_PITCH, FB_ROWS, {0, 0, 320, 300});
    else
        blit(s, v8.src_x, v8.src_y, 640, 480, {0, 0, 640, 480});
}

}  // namespace

int window_driver_start(WindowDriverState& s, const VideoDriver& table, int mode,
                        uint8_t* previous_buffer, DriverStopFn previous_stop,
                        const char* bitmap_failure) {
    // Allocated before the take-over, so that a failure returns 0 with the previous driver's stop
    // not yet called and s unchanged.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[FB_BYTES]());
    if (!pixels) {
        platform->message_box(bitmap_failure, "Error!", MB_OK_ONLY | MB_ICON_ERROR);
        return 0;
    }
    video_take_over(pixels.get(), previous_buffer, previous_stop);
    // The colours come from the shared palette, which the previous driver's
    // stop has just filled.
    for (int i = 0; i < 256; ++i) {
        const RgbFlags& c = palettes.shared[i];
        s.colours[i] = Rgb{c.r, c.g, c.b};
    }
    // Stored after the take-over: if the previous driver used this same record, its stop would
    // reset s.pixels and free the new memory.
    s.pixels = std::move(pixels);
    video_make_current(table, mode, s.pixels.get());
    return 1;
}

int window_driver_stop(WindowDriverState& s) {
    if (video.driver_state == DRIVER_SHOWING) video.current.end_display();
    // A repeated stop ends here and does not write old colours over the shared palette.
    if (video.driver_state == DRIVER_NONE) return 1;
    // Compared first, so that a buffer another driver has already installed is left in place.
    if (frame_buffer == s.pixels.get()) frame_buffer = nullptr;
    s.pixels.reset();
    for (int i = 0; i < 256; ++i) {
        palettes.shared[i].r = s.colours[i].r;
        palettes.shared[i].g = s.colours[i].g;
        palettes.shared[i].b = s.colours[i].b;
    }
    video.driver_state = DRIVER_NONE;
    return 1;
}

int window_driver_begin_display() {
    if (video.driver_state == DRIVER_SHOWING) return 1;
    if (video.driver_state != DRIVER_READY) return 0;
    video.current.fit_window();
    if (settings.SYSPALUSE) video.current.acquire_system_palette();
    video.driver_state = DRIVER_SHOWING;
    return 1;
}

int window_driver_end_display() {
    if (video.driver_state != DRIVER_SHOWING) return 1;
    if (palettes.system_palette_taken) video.current.release_system_palette();
    if (!video.closing) {
        platform->window_resize_client(TITLE_CLIENT_WIDTH, TITLE_CLIENT_HEIGHT);
        platform->window_invalidate(false);
    }
    video.driver_state = DRIVER_READY;
    return 1;
}

int window_driver_fit_window() {
    if (settings.HALFSIZE)
        platform->window_resize_client(TITLE_CLIENT_WIDTH, TITLE_CLIENT_HEIGHT);
    else
        platform->window_resize_client(640, 480);
    platform->window_invalidate(true);
    return 1;
}

void window_driver_apply_palette(WindowDriverState& s) {
    compute_tone(s.colours);
    palettes.palette_changed = 0;
}

int window_driver_acquire_system_palette() {
    if (!settings.SYSPALUSE || palettes.system_palette_taken) return 1;
    palettes.system_palette_taken = 1;
    return 1;
}

// Goes by the flag and not by SYSPALUSE, so a palette taken earlier is given back even if the
// setting has since been turned off.
int window_driver_release_system_palette() {
    if (!palettes.system_palette_taken) return 1;
    palettes.system_palette_taken = 0;
    return 1;
}

int window_driver_allows_event(int event, bool) {
    return event == EVENT_ACTIVATE ? 0 : 1;
}

int window_driver_present(WindowDriverState& s) {
    if (!s.pixels) return 1;
    if (palettes.palette_changed != 0) window_driver_apply_palette(s);
    // In debug mode the request stays pending until the first normal present.
    if (video.clear_request != 0 && !settings.DEBUG) {
        platform->fill_client(0, 0, 640, 480, BLACK);
        video.clear_request = 0;
    }
    if (settings.DEBUG) {
        present_raw(s);
        return 1;
    }
    for (int i = 0; i < 8; ++i) {
        const View& v = video.views[i];
        if (v.width == 0 || v.height == 0) continue;
        ClientRect to;
        // Mode 0 at full size puts a 320 x 200 view at (10, 20) to (20, 80), 640 x 400. The mode
        // is the same for all views, so one refusal ends the loop.
        if (!window_view_rect(v, video.screen_mode, settings.HALFSIZE != 0, &to)) break;
        blit(s, v.src_x, v.src_y, v.width, v.height, to);
    }
    return 1;
}
