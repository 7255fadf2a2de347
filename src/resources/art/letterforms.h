// The display letters of the TAVRO word mark: bold geometric capitals drawn
// from rectangles, polygons and ellipses.
#pragma once

#include <string_view>

#include "resources/art/canvas.h"

struct Lettering {
    Shape shape;
    double width;  // in cap heights
};

// `word` set in the display letters with cap height 1, its top-left corner at
// (0, 0) (the O overshoots the cap line and the baseline a little). Only the
// letters T, A, V, R and O exist; any other throws std::invalid_argument.
Lettering display_word(std::string_view word);
