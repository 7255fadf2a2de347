// The two title pictures shown while no script runs, and the containers
// they are built into: a picture and palette section holding one palette
// entry (first entry 0, 768 bytes) and one picture entry (its rectangle 0,
// 0, 319, 239 in the entry's 8 fixed bytes) with the CG stream.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/png_io.h"

constexpr int TITLE_COUNT = 2;
constexpr int TITLE_WIDTH = 320;
constexpr int TITLE_HEIGHT = 240;

// Title n (0 or 1) as 256-colour pixels and palette.
IndexedImage draw_title(int n);

// The container of title n: header with four bytes of text at offset 8, a
// block with a one-line title text ending "\r\n" and a NUL, then the two
// entries, each named after the title.
std::vector<uint8_t> title_container(int n);
