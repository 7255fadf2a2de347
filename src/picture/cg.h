// CG pictures: the decoder and the parameter-word reader.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CG_BANDS = 5;
constexpr int CG_BAND_ROWS = 100;

// Draws the CgStream of `size` bytes with its first band at (x, y) of the
// current frame_buffer. Returns the low byte of the parameter word, or 0 for
// a stream that ends with 0xFE (or ends early).
int cg_decode(int32_t x, int32_t y, const uint8_t* stream, size_t size);

// The 16-bit parameter word after the fifth band, read without drawing.
int cg_parameter(const uint8_t* stream, size_t size);
