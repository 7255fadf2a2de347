#include "resources/art/letterforms.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr double STEM = 0.25;  // vertical strokes
constexpr double BAR = 0.20;   // horizontal strokes
constexpr double LEG = 0.29;   // diagonal strokes, measured horizontally
constexpr double TRACKING = 0.09;

// The outline of an A, `w` wide, with a flat tip `tip` wide on top.
Shape a_outline(double w, double tip) {
    return polygon({{(w - tip) / 2, 0}, {(w + tip) / 2, 0}, {w, 1}, {0, 1}});
}

// The outline less its counter: the two legs of an A. The inner edges run
// parallel to the outer ones, LEG further in, and meet at the counter's apex.
Shape legs(double w, double tip) {
    const double apex = 1 - (w - 2 * LEG) / (w - tip);
    return a_outline(w, tip) - polygon({{LEG, 1}, {w - LEG, 1}, {w / 2, apex}});
}

Shape upside_down(Shape s) {
    return [s = std::move(s)](double x, double y) { return s(x, 1 - y); };
}

Lettering letter_t() {
    const double w = 0.86;
    return {rect(0, 0, w, BAR) | rect((w - STEM) / 2, 0, (w + STEM) / 2, 1), w};
}

Lettering letter_a() {
    const double w = 1.0, tip = 0.2;
    return {legs(w, tip) | (rect(0, 0.64, w, 0.64 + BAR) & a_outline(w, tip)), w};
}

Lettering letter_v() {
    return {upside_down(legs(0.98, 0.2)), 0.98};
}

Lettering letter_r() {
    const double w = 0.84, bowl = 0.60, r = bowl / 2, cx = 0.80 - r;
    Shape outer = rect(0, 0, cx, bowl) | (ellipse(cx, r, r, r) - rect(-1, 0, cx, 1));
    Shape inner =
        rect(STEM, BAR, cx, bowl - BAR) | (ellipse(cx, r, r - STEM, r - BAR) - rect(-1, 0, cx, 1));
    Shape leg =
        polygon({{0.30, bowl - BAR}, {0.30 + LEG * 1.1, bowl - BAR}, {w, 1}, {w - LEG * 1.1, 1}});
    return {rect(0, 0, STEM, 1) | (std::move(outer) - std::move(inner)) | std::move(leg), w};
}

Lettering letter_o() {
    const double w = 1.04, r = w / 2, over = 0.02;
    const double cy = 0.5, ry = 0.5 + over;
    return {ellipse(r, cy, r, ry) - ellipse(r, cy, r - STEM, ry - BAR), w};
}

Lettering letter(char c) {
    switch (c) {
        case 'T':
            return letter_t();
        case 'A':
            return letter_a();
        case 'V':
            return letter_v();
        case 'R':
            return letter_r();
        case 'O':
            return letter_o();
    }
    throw std::invalid_argument(std::string("no display letter for '") + c + "'");
}

// How much closer than the tracking a pair sits: diagonals beside each
// other leave room that even spacing would show as a gap.
double kerning(char a, char b) {
    const std::string pair{a, b};
    if (pair == "TA") return 0.10;
    if (pair == "AV") return 0.20;
    return 0;
}

}  // namespace

Lettering display_word(std::string_view word) {
    Lettering out{[](double, double) { return false; }, 0};
    for (size_t i = 0; i < word.size(); ++i) {
        Lettering l = letter(word[i]);
        if (i > 0) out.width += TRACKING - kerning(word[i - 1], word[i]);
        out.shape = std::move(out.shape) | translate(std::move(l.shape), out.width, 0);
        out.width += l.width;
    }
    return out;
}
