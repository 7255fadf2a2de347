/*
 * Paints a rounded tile on a canvas, then the letter twice, a dark translucent copy shifted down
 * and right and the bright one over it, and reads the canvas back row by row from the top as four
 * bytes a pixel.
 */
#include "resources/art/icon.h"

#include <algorithm>
#include <cmath>

#include "resources/art/canvas.h"
#include "resources/art/letterforms.h"
#include "resources/resources.h"

namespace {

uint8_t byte(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// A rounded tile in the dusk title's colours with the word mark's T on it.
std::vector<uint8_t> draw_icon() {
    constexpr double S = ICON_SIZE;
    const Box all{0, 0, ICON_SIZE, ICON_SIZE};
    Canvas c(ICON_SIZE, ICON_SIZE);
    c.fill(rounded_rect(1, 1, S - 1, S - 1, 7),
           linear(0, 0, S, S, {{0, rgb(0x2b1660)}, {0.55, rgb(0x9c2f6f)}, {1, rgb(0xf58a4e)}}),
           all);
    const double cap = 19;
    Lettering t = display_word("T");
    // The lettering's width is in cap heights, so `cap` turns it into pixels: the T is 0.86 * 19 =
    // 16.34 wide, which puts it at x = 7.83, y = 6.5.
    const double x = (S - t.width * cap) / 2, y = (S - cap) / 2;
    c.fill(translate(scale(t.shape, cap), x + 1, y + 1.5), solid(rgb(0x140826)), all, 0.6);
    c.fill(translate(scale(t.shape, cap), x, y),
           linear(0, y, 0, y + cap, {{0, rgb(0xffffff)}, {1, rgb(0xa8ecff)}}), all);

    std::vector<uint8_t> out;
    out.reserve(ICON_BYTES);
    for (int py = 0; py < ICON_SIZE; ++py) {
        for (int px = 0; px < ICON_SIZE; ++px) {
            const Rgb v = c.colour(px, py);
            // colour() has already divided the alpha out, so only alpha itself, 0..1, needs
            // scaling.
            for (double ch : {v.r, v.g, v.b, c.alpha(px, py) * 255}) out.push_back(byte(ch));
        }
    }
    return out;
}
