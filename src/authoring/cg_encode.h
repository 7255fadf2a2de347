// The CG encoder: an indexed picture of at most 640 x 600 pixels to a
// CgStream that draws it at (0, 0). Transparent pixels (palette entries with
// alpha 0) become skips and are never written; nothing is copied from a
// pixel the stream has not drawn itself, so the picture comes out the same on
// any background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "authoring/png_io.h"

struct CgEncodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<uint8_t> cg_encode(const IndexedImage& image, uint16_t param);

// The longest picture stream a package can hold: its record keeps the
// length in 16 bits.
constexpr size_t CG_STREAM_LIMIT = 65535;
