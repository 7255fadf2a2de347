// The headless main window: its size, position and show state, menu checks,
// and an RGB image of its client area that the drivers and titles draw into.
#include <algorithm>
#include <cstdio>

#include "platform/headless/headless.h"
#include "platform/headless/headless_ops.h"

namespace {

HeadlessWindow& win() {
    return headless.window;
}

// A new client size: the class redraws the whole window on a resize, so
// the area starts black and a paint with erase is asked for.
void set_client_size(int width, int height) {
    // Negative sizes become 0, which leaves an empty picture rather than a huge allocation from
    // the cast to size_t.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size keeps the picture and the pending flags as they are, so a pure move in
    // headless_window_place asks for no paint.
    if (width == win().client_width && height == win().client_height) return;
    win().client_width = width;
    win().client_height = height;
    win().client.assign(static_cast<size_t>(width) * height * 3, 0);
    win().paint_pending = true;
    win().erase_pending = true;
}

}  // namespace

int headless_window_create(const WindowSpec& spec) {
    // Starting from a fresh HeadlessWindow keeps menu checks and pending paints of an earlier
    // window from carrying over. It has to come before the fields below are filled in.
    win() = HeadlessWindow{};
    win().exists = true;
    headless.window_title = spec.title;
    win().x = spec.x;
    win().y = spec.y;
    win().procedure = spec.procedure;
    set_client_size(spec.client_width, spec.client_height);
    win().paint_pending = false;  // the first paint comes when the window is shown
    win().erase_pending = false;
    return 1;
}

// Queued messages go with the window, so none is left for a procedure that is now null. The title
// and the timers stay as they are.
void headless_window_destroy() {
    win().exists = false;
    win().procedure = nullptr;
    headless.queue.clear();
}

void headless_set_window_title(const std::string& title) {
    headless.window_title = title;
}

void headless_window_resize_client(int client_width, int client_height) {
    set_client_size(client_width, client_height);
}

void headless_window_place(int x, int y, int client_width, int client_height) {
    win().x = x;
    win().y = y;
    set_client_size(client_width, client_height);
}

void headless_window_show(WindowShow how) {
    const bool was_minimised = win().minimised;
    // NORMAL and RESTORED have the same effect here: both clear the flag. Position and client size
    // are untouched, so headless_window_placement still reports them while minimised.
    win().minimised = how == WindowShow::MINIMISED;
    // A window that comes back from the task bar is drawn again.
    if (was_minimised && !win().minimised) win().paint_pending = true;
}

WindowPlacement headless_window_placement() {
    WindowPlacement p;
    p.x = win().x;
    p.y = win().y;
    p.client_width = win().client_width;
    p.client_height = win().client_height;
    // An active full screen wins over the minimised flag.
    p.show = headless.screen.active ? ShowState::FULLSCREEN
             : win().minimised      ? ShowState::MINIMISED
                                    : ShowState::NORMAL;
    return p;
}

void headless_window_invalidate(bool erase) {
    if (!win().exists) return;
    win().paint_pending = true;
    // An erase request sticks: invalidate(true) followed by invalidate(false) still leaves an
    // erasing paint pending.
    win().erase_pending = win().erase_pending || erase;
}

void headless_screen_size(int* width, int* height) {
    *width = HEADLESS_SCREEN_WIDTH;
    *height = HEADLESS_SCREEN_HEIGHT;
}

void headless_menu_check(int id, bool checked) {
    if (checked)
        win().checked.insert(id);
    else
        win().checked.erase(id);
}

void headless_blit_indexed(const uint8_t* pixels, int pitch, int rows, const Rgb* colours, int sx,
                           int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
    if (!pixels || !colours || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || pitch <= 0) return;
    // The palette is recorded before clipping, so even a blit that lands wholly outside the client
    // area updates screen_palette.
    std::copy(colours, colours + 256, headless.screen_palette.begin());
    const int cw = win().client_width, ch = win().client_height;
    // i and j count from the destination rectangle's own corner, and these bounds keep the part
    // inside the client area. With dx = -10, dw = 100 and cw = 50, i runs from 10 to 59 and lands
    // on client columns 0 to 49.
    const int64_t i0 = std::max<int64_t>(0, -int64_t{dx}),
                  i1 = std::min<int64_t>(dw, int64_t{cw} - dx);
    const int64_t j0 = std::max<int64_t>(0, -int64_t{dy}),
                  j1 = std::min<int64_t>(dh, int64_t{ch} - dy);
    if (i0 >= i1 || j0 >= j1) return;
    // The source column of every destination column, once per blit; they
    // rise with the column, so those inside the picture are one stretch.
    static std::vector<int32_t> columns;
    columns.clear();
    // Holds i1 as the mark for "no column yet", then the first i whose source column is inside the
    // picture.
    int64_t first = i1;
    for (int64_t i = i0; i < i1; ++i) {
        // Multiplying before dividing spreads the stretch evenly: sx = 0, sw = 4, dw = 8 gives
        // columns 0, 0, 1, 1, 2, 2, 3, 3. With sx = -1 the first two are dropped and first becomes
        // 2.
        const int64_t x = int64_t{sx} + i * sw / dw;
        if (x < 0) continue;
        if (x >= pitch) break;
        if (first == i1) first = i;
        columns.push_back(static_cast<int32_t>(x));
    }
    for (int64_t j = j0; j < j1; ++j) {
        const int64_t y = int64_t{sy} + j * sh / dh;
        // Rows outside the picture are skipped, leaving what the client area already shows there.
        if (y < 0 || y >= rows) continue;
        const uint8_t* row = pixels + y * pitch;
        // Starts at the first column kept above, so out and the columns list advance in step.
        uint8_t* out = win().client.data() + (static_cast<size_t>(dy + j) * cw + dx + first) * 3;
        for (int32_t x : columns) {
            const Rgb& c = colours[row[x]];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out += 3;
        }
    }
}

void headless_fill_client(int x, int y, int width, int height, Rgb colour) {
    const int cw = win().client_width, ch = win().client_height;
    // The right and bottom edges are summed in 64 bits, so a very large width or height is cut to
    // the client area instead of overflowing. An empty range simply draws nothing.
    const int x0 = std::max(x, 0), x1 = std::min(int64_t{x} + width, int64_t{cw});
    const int y0 = std::max(y, 0), y1 = std::min(int64_t{y} + height, int64_t{ch});
    for (int j = y0; j < y1; ++j) {
        uint8_t* out = win().client.data() + (static_cast<size_t>(j) * cw) * 3;
        for (int i = x0; i < x1; ++i) {
            out[3 * i] = colour.r;
            out[3 * i + 1] = colour.g;
            out[3 * i + 2] = colour.b;
        }
    }
}

// Gives three bytes per pixel from whichever picture is showing: the full screen while it is
// active, otherwise a copy of the client area.
void headless_screen_picture(int* width, int* height, std::vector<uint8_t>* rgb) {
    const HeadlessScreen& s = headless.screen;
    if (s.active) {
        *width = FULLSCREEN_WIDTH;
        *height = FULLSCREEN_HEIGHT;
        const std::vector<uint8_t>& surface = s.surfaces[s.visible];
        rgb->resize(surface.size() * 3);
        for (size_t i = 0; i < surface.size(); ++i) {
            // Indices are looked up at the time of the call, so a palette change alters the
            // picture even when the surface does not change.
            const RgbFlags& c = s.palette[surface[i]];
            (*rgb)[3 * i] = c.r;
            (*rgb)[3 * i + 1] = c.g;
            (*rgb)[3 * i + 2] = c.b;
        }
        return;
    }
    *width = win().client_width;
    *height = win().client_height;
    *rgb = win().client;
}

void headless_show_frame(FrameKind kind) {
    // Frames are counted even when no directory is set and nothing is written. The number before
    // the increment goes into the name: frame 12 as a repaint becomes "/000012-paint.png".
    const uint64_t n = headless.frame_count++;
    if (headless.frames_dir.empty()) return;
    char name[64];
    std::snprintf(name, sizeof name, "/%06llu-%s.png", static_cast<unsigned long long>(n),
                  kind == FrameKind::PRESENT ? "present" : "paint");
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    headless_screen_picture(&width, &height, &rgb);
    const std::string path = headless.frames_dir + name;
    // A failed write does not stop the run; its path is kept in frame_errors.
    if (!headless_write_rgb_png(path, width, height, rgb)) headless.frame_errors.push_back(path);
}
