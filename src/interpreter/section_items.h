// Finding the pictures, palettes and sounds of the loaded package for the
// script commands, with the bounds checks the index tables need.
#pragma once

#include <cstddef>
#include <cstdint>

struct SectionItem {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Picture n's stream, or false when the package holds no picture n.
bool find_picture(int32_t n, SectionItem& item);

// Palette n's data (its size cut to whole colours is up to the caller) and
// its first entry, or false when the package holds no palette n.
bool find_palette(int32_t n, SectionItem& item, int& first);

// Sound n's stored samples, or false when n is outside 0..63 or its slot
// holds no samples that lie in the section data.
bool find_sound(int32_t n, SectionItem& item);

// The fatal errors for a missing picture or palette number n.
void missing_picture_error(int32_t n);
void missing_palette_error(int32_t n);
