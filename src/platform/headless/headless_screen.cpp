// The headless exclusive full screen: two 640 x 480 8-bit surfaces, the
// visible one shown through a 256-entry palette.
#include <algorithm>

#include "platform/headless/headless.h"
#include "platform/headless/headless_ops.h"

namespace {

HeadlessScreen& scr() {
    return headless.screen;
}

// Primary and back are roles, not fixed indexes: with `visible` at 1, the primary is surfaces[1]
// and the back surfaces[0]. Null means that full screen is off or the surface is unknown.
std::vector<uint8_t>* surface_of(int surface) {
    if (!scr().active || (surface != SURFACE_PRIMARY && surface != SURFACE_BACK)) return nullptr;
    return &scr().surfaces[surface == SURFACE_PRIMARY ? scr().visible : 1 - scr().visible];
}

}  // namespace

bool headless_fullscreen_available() {
    return scr().available;
}

bool headless_second_path_available() {
    return headless.second_path;
}

uint32_t headless_fullscreen_enter(const RgbFlags* palette) {
    // A scripted failure returns before any state changes.
    if (scr().fail_enter != 0) return scr().fail_enter;
    scr().active = true;
    for (std::vector<uint8_t>& s : scr().surfaces)
        s.assign(size_t{FULLSCREEN_WIDTH} * FULLSCREEN_HEIGHT, 0);
    scr().visible = 0;
    std::copy(palette, palette + 256, scr().palette.begin());
    // The palette is held twice, with flags and as plain colours; headless_fullscreen_set_palette
    // must update both as well.
    for (int i = 0; i < 256; ++i)
        headless.screen_palette[i] = {palette[i].r, palette[i].g, palette[i].b};
    return 0;
}

void headless_fullscreen_leave() {
    scr().active = false;
    // Emptying the surfaces ends the use of any pointer got from a lock.
    for (std::vector<uint8_t>& s : scr().surfaces) s.clear();
}

SurfaceLock headless_fullscreen_lock(int surface) {
    std::vector<uint8_t>* s = surface_of(surface);
    if (!s) return {};
    return {s->data(), FULLSCREEN_WIDTH};
}

void headless_fullscreen_unlock(int) {}

bool headless_fullscreen_clear(int surface) {
    std::vector<uint8_t>* s = surface_of(surface);
    if (!s) return false;
    std::fill(s->begin(), s->end(), uint8_t{0});
    return true;
}

void headless_fullscreen_flip() {
    // Swaps the roles, not the pixels: the back surface now holds the picture shown before, and a
    // pointer locked earlier still leads to the same pixels.
    if (scr().active) scr().visible = 1 - scr().visible;
}

void headless_fullscreen_set_palette(int first, int count, const RgbFlags* entries) {
    if (!scr().active) return;
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        // Entries outside the palette are skipped without shifting the rest: with `first` at -2,
        // entries[2] goes to colour 0.
        if (n < 0 || n >= 256) continue;
        scr().palette[n] = entries[i];
        headless.screen_palette[n] = {entries[i].r, entries[i].g, entries[i].b};
    }
}

void headless_fullscreen_note(int, int, int, const std::string& text) {
    scr().notes.push_back(text);
}

void headless_wait_vertical_blank() {
    ++scr().vertical_blanks;
}
