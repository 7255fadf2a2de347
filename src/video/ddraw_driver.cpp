// The full-screen driver: while a script shows, the program owns a 640 x 480
// 8-bit screen with a visible surface and a back buffer, draws the views
// into the locked surface, optionally flips, and loads the palette range the
// tone names. While no script runs the window is shown as usual.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "config/settings.h"
#include "picture/palette.h"
#include "platform/platform.h"
#include "video/fullscreen_copy.h"
#include "video/video.h"
#include "video/view_geometry.h"

namespace {

struct DirectDrawState {
    bool library = false;  // the full screen was found at start
    std::unique_ptr<uint8_t[]> pixels;
};

DirectDrawState dd;

void show_arrow() {
    platform->set_cursor(CursorShape::ARROW);
    video.cursor_state = CURSOR_ARROW;
}

// The full screen is part of the platform; when the platform has none the
// driver cannot start, silently.
int load_ddraw() {
    if (!dd.library) dd.library = platform->fullscreen_available();
    return dd.library ? 1 : 0;
}

void clear_surface(int surface) {
    if (!platform->fullscreen_clear(surface))
        platform->fullscreen_note(surface, 0, 80, "塗りつぶしエラーですぅ");
}

int ddraw_enter() {
    const uint32_t error = platform->fullscreen_enter(palettes.shared.data());
    if (error != 0) {
        platform->fullscreen_leave();
        char text[64];
        std::snprintf(text, sizeof text, "Direct Draw Init Failed (%08lx)\n",
                      static_cast<unsigned long>(error));
        platform->message_box(text, "ERROR", MB_OK_ONLY);
        return 0;
    }
    clear_surface(SURFACE_PRIMARY);
    clear_surface(SURFACE_BACK);
    for (int i = 0; i < settings.VSYNCWAIT; ++i) platform->wait_vertical_blank();
    return 1;
}

int ddraw_start(uint8_t* previous_buffer, DriverStopFn previous_stop) {
    if (video.driver_state == DRIVER_SHOWING) video.current.end_display();
    if (!load_ddraw()) return 0;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[FB_BYTES]());
    if (!pixels) {
        platform->message_box("Cannot allocate memory \n", "TAVRO",
                              MB_OK_ONLY | MB_ICON_INFORMATION);
        return 0;
    }
    video_take_over(pixels.get(), previous_buffer, previous_stop);
    dd.pixels = std::move(pixels);
    video_make_current(DIRECTDRAW_DRIVER, MODE_DIRECTDRAW, dd.pixels.get());
    return 1;
}

int ddraw_stop() {
    if (video.driver_state == DRIVER_SHOWING) video.current.end_display();
    if (video.driver_state == DRIVER_NONE) return 1;
    if (frame_buffer == dd.pixels.get()) frame_buffer = nullptr;
    dd.pixels.reset();
    dd.library = false;
    video.driver_state = DRIVER_NONE;
    return 1;
}

int ddraw_begin_display() {
    if (video.driver_state == DRIVER_SHOWING) return 1;
    if (video.driver_state != DRIVER_READY) return 0;
    platform->window_show(WindowShow::NORMAL);
    // Where the window stands, so that leaving the full screen puts it back.
    const WindowPlacement p = platform->window_placement();
    settings.XPOS = p.x;
    settings.YPOS = p.y;
    if (ddraw_enter()) {
        if (video.cursor_state == CURSOR_WAIT) show_arrow();
        platform->set_cursor(CursorShape::HIDDEN);
        video.cursor_state = CURSOR_HIDDEN;
        video.driver_state = DRIVER_SHOWING;
        return 1;
    }
    if (video.cursor_state != CURSOR_ARROW) show_arrow();
    return 0;
}

int ddraw_end_display() {
    if (video.driver_state != DRIVER_SHOWING) return 1;
    platform->fullscreen_leave();
    if (video.cursor_state != CURSOR_ARROW) show_arrow();
    platform->pump_messages();
    platform->window_place(settings.XPOS, settings.YPOS, TITLE_CLIENT_WIDTH, TITLE_CLIENT_HEIGHT);
    platform->window_show(WindowShow::RESTORED);
    platform->window_invalidate(false);
    video.driver_state = DRIVER_READY;
    return 1;
}

void draw_views(const SurfaceLock& lock) {
    if (settings.DEBUG) {
        View& v8 = video.views[8];
        if (platform->key_down(VK_NEXT)) v8.src_y = 120;
        if (platform->key_down(VK_PRIOR)) v8.src_y = 0;
        copy_view(lock.pixels, lock.pitch, 0, 0, frame_buffer, FB_BYTES, v8.src_x, v8.src_y, 640,
                  480);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const View& v = video.views[i];
        if (v.width == 0 || v.height == 0) continue;
        SurfacePlace at;
        if (!fullscreen_view_place(v, video.screen_mode, settings.HALFSIZE != 0, &at)) return;
        if (at.doubled)
            copy_view_doubled(lock.pixels, lock.pitch, at.x, at.y, frame_buffer, FB_BYTES, v.src_x,
                              v.src_y, v.width, v.height);
        else
            copy_view(lock.pixels, lock.pitch, at.x, at.y, frame_buffer, FB_BYTES, v.src_x, v.src_y,
                      v.width, v.height);
    }
}

// The tone range computed straight into the shared palette and loaded.
void update_palette() {
    if (palettes.palette_changed == 0) return;
    const ToneState& t = palettes.tone;
    if (t.count > 0) {
        compute_tone(palettes.shared);
        const int64_t first = t.first < 0 ? 0 : t.first;
        const int64_t last = std::min<int64_t>(int64_t{t.first} + t.count, 256);
        if (first < last)
            platform->fullscreen_set_palette(static_cast<int>(first),
                                             static_cast<int>(last - first),
                                             palettes.shared.data() + first);
    }
    palettes.palette_changed = 0;
}

int ddraw_present() {
    if (video.driver_state != DRIVER_SHOWING || !frame_buffer) return 1;
    const int target = settings.FLIP == 1 ? SURFACE_BACK : SURFACE_PRIMARY;
    if (video.clear_request != 0 && settings.DEBUG == 0) {
        clear_surface(target);
        // Both buffers of the flipping chain are cleared on two presents.
        if (settings.FLIP == 1)
            --video.clear_request;
        else
            video.clear_request = 0;
    }
    const SurfaceLock lock = platform->fullscreen_lock(target);
    if (!lock.pixels) {
        platform->fullscreen_note(target, 0, 60, "Ｌｏｃｋエラーですぅ");
        return 1;
    }
    draw_views(lock);
    platform->fullscreen_unlock(target);
    if (settings.FLIP == 1) platform->fullscreen_flip();
    update_palette();
    return 1;
}

int ddraw_realize_palette() {
    platform->fullscreen_set_palette(0, 256, palettes.shared.data());
    return 1;
}

int ddraw_reserved_op() {
    return 0;
}

// While a full-screen script runs, the window keeps to itself: paints,
// dropped files, palette queries, system keys and deactivation are left
// alone, and reactivation stops the script.
int ddraw_allows_event(int event, bool script_running) {
    switch (event) {
        case EVENT_PAINT:
        case EVENT_OPEN_FILES:
        case EVENT_PALETTE_QUERY:
        case EVENT_SYSTEM_KEY:
        case EVENT_DEACTIVATE:
            return script_running ? 0 : 1;
        case EVENT_ACTIVATE:
        case 2:
            return script_running ? 1 : 0;
        default:
            return 1;
    }
}

int ddraw_nothing() {
    return 1;
}

}  // namespace

const VideoDriver DIRECTDRAW_DRIVER = {
    ddraw_start,        ddraw_begin_display, ddraw_end_display,     ddraw_stop,
    ddraw_present,      ddraw_present,       ddraw_realize_palette, ddraw_reserved_op,
    ddraw_allows_event, ddraw_nothing,       ddraw_nothing,         ddraw_nothing,
};
