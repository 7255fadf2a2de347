// Package sections: the section data buffer and the picture, palette and
// sound index tables.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

constexpr int PICTURE_SLOTS = 1024;
constexpr int PALETTE_SLOTS = 256;
constexpr int SOUND_SLOTS = 64;

struct PictureEntry {
    uint8_t present = 0;
    uint32_t offset = 0;
    uint32_t length = 0;  // stream bytes, so the decoder knows where the stream ends
};

struct PaletteEntry {
    uint8_t present = 0;
    uint32_t offset = 0;
    uint16_t first = 0;
    uint16_t length = 0;
};

struct SoundEntry {
    uint32_t offset = 0;
    uint32_t length = 0;
};

struct SectionState {
    std::vector<uint8_t> buffer;  // the section data buffer; size() is its capacity
    bool buffer_created = false;
    std::array<PictureEntry, PICTURE_SLOTS> PictureIndex{};
    std::array<PaletteEntry, PALETTE_SLOTS> PaletteIndex{};
    std::array<SoundEntry, SOUND_SLOTS> SoundIndex{};
};

extern SectionState sections;
