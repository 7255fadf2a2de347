// From a true-colour canvas to 256 palette entries and a picture of indexes.
#pragma once

#include "authoring/png_io.h"
#include "resources/art/canvas.h"

// Entry 0 is black and stands for black pixels; the others are chosen by
// median cut over the canvas's colours (rounded to 8 bits, each box split
// where its error is largest) and ordered from dark to light, unused ones
// black. A canvas of at most 255 other colours keeps them exactly. Every
// pixel takes the nearest entry; alpha is ignored.
IndexedImage quantize(const Canvas& canvas);
