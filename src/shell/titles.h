// The title pictures the idle window shows: two built-in picture and
// palette containers, chosen by the MENUTYPE setting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "picture/palette.h"

struct TitleState {
    int title_choice_shown = -1;  // the MENUTYPE the current title was chosen for
    int title_index = -1;         // 0 or 1, the title shown; -1 before a choice
    bool title_palette = false;   // the title's palette exists
    std::array<Rgb, 256> title_colours{};
};

extern TitleState titles;

// Chooses the title if needed and draws it at (0, 0) of the client area.
void show_title();

// The data of entry `n` (from 0) of `kind` in a container resource (kind 0
// counts palettes, any other value pictures), or null. `first` and `length`
// receive a palette entry's first-entry field and data length when given;
// `size` receives how many bytes the entry's data has there (a picture's
// stream length, or what is left of the resource after a palette's address).
const uint8_t* nak_find_entry(std::string_view name, int kind, int n, uint16_t* first,
                              uint16_t* length, size_t* size = nullptr);

// The same lookup in the bytes of a container.
const uint8_t* nak_find_in(std::span<const uint8_t> data, int kind, int n, uint16_t* first,
                           uint16_t* length, size_t* size = nullptr);

// The 256 colours of palette entry `n` of the container: the data's bytes
// 3i, 3i + 1, 3i + 2 for entry i. False when there is no such entry.
bool make_title_palette(std::string_view name, int n, std::array<Rgb, 256>* colours);

// Decodes picture `picture_n` of one container into a 640 x 240 bitmap (the
// picture lands in the left 320 columns) with the colours of palette
// `palette_n` of another. False when either entry is missing.
bool make_title_bitmap(std::string_view picture_name, int picture_n, std::string_view palette_name,
                       int palette_n, std::array<uint8_t, 640 * 240>* pixels,
                       std::array<Rgb, 256>* colours);
