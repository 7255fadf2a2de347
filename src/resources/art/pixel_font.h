// A small proportional bitmap font (7 pixel capitals, 2 pixel descenders)
// for the lines of text under the word mark.
#pragma once

#include <string_view>

#include "resources/art/canvas.h"

constexpr int PIXEL_FONT_ROWS = 9;  // cap height 7 plus descenders

// Width in pixels of `text` at `k` pixels per font pixel. Printable ASCII
// letters, digits, space and . , - : / ( ) ! ' + exist; any other character
// throws std::invalid_argument.
int pixel_text_width(std::string_view text, int k = 1);
// The text with its top-left corner at (x, y), every font pixel k x k pixels.
Shape pixel_text(std::string_view text, int x, int y, int k = 1);
