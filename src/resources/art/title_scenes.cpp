// The two title scenes. Both set the word mark in the display letters with
// the pixel font's lines under it; the first is a dusk sky over a glowing
// grid, the second flat shapes on light paper.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "resources/art/canvas.h"
#include "resources/art/letterforms.h"
#include "resources/art/pixel_font.h"
#include "resources/art/quantize.h"
#include "resources/art/titles.h"

namespace {

constexpr int W = TITLE_WIDTH, H = TITLE_HEIGHT;
constexpr Box WHOLE{0, 0, W, H};

// A shape and the pixels it may cover.
struct Placed {
    Shape shape;
    Box box;
};

// The word mark with its cap line at `top`, centred across the picture,
// then moved by (dx, dy).
Placed word_mark(double cap, double top, double dx = 0, double dy = 0) {
    Lettering word = display_word("TAVRO");
    const double left = (W - word.width * cap) / 2 + dx;
    const int x0 = static_cast<int>(left) - 1, y0 = static_cast<int>(top + dy - 0.05 * cap) - 1;
    const int x1 = static_cast<int>(left + word.width * cap) + 2;
    const int y1 = static_cast<int>(top + dy + 1.05 * cap) + 2;
    return {translate(scale(word.shape, cap), left, top + dy), {x0, y0, x1, y1}};
}

// A line of the pixel font centred across the picture with its top at `y`.
Placed centred_line(std::string_view text, int y) {
    const int x = (W - pixel_text_width(text)) / 2;
    return {pixel_text(text, x, y), {x, y, x + pixel_text_width(text), y + PIXEL_FONT_ROWS}};
}

// A small fixed sequence of pseudo-random numbers, so the stars fall the
// same way in every build.
struct Sequence {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double unit() { return (next() & 0xFFFF) / 65536.0; }
};

Canvas dusk() {
    constexpr double HORIZON = 170;
    Canvas c(W, H);
    c.fill(linear(
        0, 0, 0, HORIZON,
        {{0, rgb(0x090b26)}, {0.45, rgb(0x27175a)}, {0.78, rgb(0x7a2a72)}, {1, rgb(0xf0704e)}}));

    Sequence seq{20240611};
    for (int i = 0; i < 46; ++i) {
        const double x = seq.unit() * W, y = seq.unit() * seq.unit() * (HORIZON - 60);
        const double r = 0.35 + 0.45 * seq.unit();
        c.fill(disc(x, y, r), solid(rgb(0xfff4e0)),
               {int(x) - 2, int(y) - 2, int(x) + 3, int(y) + 3}, 0.5 + 0.5 * seq.unit());
    }

    // The sun, cut by thickening gaps towards the horizon.
    const double sun_r = 66;
    Shape sun = disc(W / 2.0, HORIZON, sun_r) & rect(0, 0, W, HORIZON);
    for (int k = 0; k < 6; ++k) {
        const double y = HORIZON - 4 - k * 9.5, gap = 4.2 - 0.7 * k;
        sun = std::move(sun) - rect(0, y - gap / 2, W, y + gap / 2);
    }
    c.fill(sun,
           linear(0, HORIZON - sun_r, 0, HORIZON,
                  {{0, rgb(0xffe48a)}, {0.5, rgb(0xffa45c)}, {1, rgb(0xff4f7d)}}),
           {0, int(HORIZON - sun_r) - 1, W, int(HORIZON)});

    // The floor and its grid, the lines fading into the haze at the horizon.
    c.fill(rect(0, HORIZON, W, H),
           linear(0, HORIZON, 0, H, {{0, rgb(0x2c0e3c)}, {1, rgb(0x0a0516)}}),
           {0, int(HORIZON), W, H});
    const Paint line_colour =
        linear(0, HORIZON, 0, H, {{0, rgb(0x5a1c5c)}, {0.35, rgb(0xd93a95)}, {1, rgb(0xff5cb0)}});
    Shape grid = [](double, double) { return false; };
    for (int k = 0; k < 14; ++k) {
        const double y = HORIZON + (H - HORIZON) / (1 + 0.55 * k),
                     half = 0.25 + 0.5 * (y - HORIZON) / (H - HORIZON);
        grid = std::move(grid) | rect(0, y - half, W, y + half);
    }
    for (int i = -12; i <= 12; ++i) {
        const double bottom = W / 2.0 + i * 34;
        grid = std::move(grid) | polygon({{W / 2.0 - 0.15, HORIZON},
                                          {W / 2.0 + 0.15, HORIZON},
                                          {bottom + 0.7, double(H)},
                                          {bottom - 0.7, double(H)}});
    }
    c.fill(grid, line_colour, {0, int(HORIZON), W, H});
    c.fill(rect(0, HORIZON - 0.6, W, HORIZON + 0.6), solid(rgb(0xffb07a)),
           {0, int(HORIZON) - 1, W, int(HORIZON) + 2});

    const double cap = 52, top = 64;
    Placed shadow = word_mark(cap, top, 0, 4);
    c.fill(shadow.shape, solid(rgb(0x12061f)), shadow.box, 0.75);
    Placed word = word_mark(cap, top);
    c.fill(word.shape, linear(0, top, 0, top + cap, {{0, rgb(0xffffff)}, {1, rgb(0xa6eaff)}}),
           word.box);

    // The hint on a dark pill, clear of the grid lines.
    Placed hint = centred_line("drop a .qls or .qlx file here", 218);
    c.fill(rounded_rect(hint.box.x0 - 9, hint.box.y0 - 5, hint.box.x1 + 9, hint.box.y1 + 3, 7),
           solid(rgb(0x0a0516)), {0, 200, W, H}, 0.82);
    c.fill(hint.shape, solid(rgb(0xe6dcff)), hint.box);
    return c;
}

Canvas daylight() {
    Canvas c(W, H);
    c.fill(linear(0, 0, W, H, {{0, rgb(0xf6f1e7)}, {1, rgb(0xdde8f0)}}));
    // Faint diagonal stripes over the paper.
    const Shape stripes = [](double x, double y) {
        const double t = x + y;
        return t - 24 * static_cast<int>(t / 24) < 9;
    };
    c.fill(stripes, solid(rgb(0xb8c8d6)), WHOLE, 0.12);

    c.fill(disc(304, 4, 70), solid(rgb(0x2a9d8f)), WHOLE);
    c.fill(disc(304, 4, 42), solid(rgb(0x8fd3c7)), WHOLE, 0.55);
    c.fill(disc(-12, 256, 84), solid(rgb(0xe76f51)), WHOLE);
    c.fill(disc(-12, 256, 84) - disc(-12, 256, 60), solid(rgb(0xf4a261)), WHOLE);
    c.fill(polygon({{0, 0}, {52, 0}, {0, 52}}), solid(rgb(0xe9c46a)), WHOLE);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            c.fill(disc(262 + 12 * i, 188 + 12 * j, 2.2), solid(rgb(0x1d2b4f)), WHOLE);
    }

    const double cap = 52, top = 80;
    Placed shadow = word_mark(cap, top, 4, 4);
    c.fill(shadow.shape, solid(rgb(0xe9c46a)), shadow.box);
    Placed word = word_mark(cap, top);
    c.fill(word.shape, solid(rgb(0x1d2b4f)), word.box);

    c.fill(rect(110, 146, 210, 148), solid(rgb(0x1d2b4f)), {110, 146, 210, 148});
    Placed line = centred_line("Q-Lorn script player", 154);
    c.fill(line.shape, solid(rgb(0x1d2b4f)), line.box);
    Placed hint = centred_line("drop a package here to play it", 224);
    c.fill(hint.shape, solid(rgb(0x3b4a6b)), hint.box);
    return c;
}

}  // namespace

IndexedImage draw_title(int n) {
    switch (n) {
        case 0:
            return quantize(dusk());
        case 1:
            return quantize(daylight());
    }
    throw std::out_of_range("no title " + std::to_string(n));
}
