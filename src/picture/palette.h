// Palettes and tone: the two source palettes, the tone range and strength,
// and the colours last given to the screen.
#pragma once

#include <array>
#include <cstdint>

#include "platform/colour.h"

using BasePalette = std::array<Rgb, 256>;
using TargetPalette = std::array<Rgb, 256>;
using SharedPalette = std::array<RgbFlags, 256>;

struct ToneState {
    int32_t first = 0;
    int32_t count = 256;
    int32_t blend = 0;
    int32_t level = 256;
};

struct PaletteState {
    BasePalette base{};
    TargetPalette target{};
    ToneState tone;
    uint32_t palette_changed = 0;
    SharedPalette shared{};
    int system_palette_taken = 0;
};

extern PaletteState palettes;

// Recomputes entries tone.first .. tone.first + tone.count - 1 of `shown`
// from the base and target palettes (never past entry 255, never before
// entry 0; a count <= 0 computes nothing). Per component:
// ((256 - blend) * base + blend * target) / 256 * level / 256 in unsigned
// 32-bit arithmetic, stored as a byte. palette_changed is left to the caller.
void compute_tone(std::array<Rgb, 256>& shown);
// The same into the shared palette (red, green, blue; flags unchanged), for
// a driver that computes into it directly.
void compute_tone(SharedPalette& shown);
