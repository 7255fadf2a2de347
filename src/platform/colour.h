// Colours as the palettes and the screen hold them.
#pragma once

#include <cstdint>

struct Rgb {
    uint8_t r, g, b;
};

// A palette entry with its flags byte, as the screen's palette holds it.
struct RgbFlags {
    uint8_t r, g, b, flags;
};
