// CG pictures: the decoder and the parameter-word reader.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CG_BANDS = 5;
constexpr int CG_BAND_ROWS = 100;

// Draws the CgStream of `size` bytes with its first band at (x, y) of the
// current frame_buffer. Returns the low byte of the parameter word, or 0 for
// a stream that ends with 0xFE (or ends early).
//
// Untrusted input is safe: reads outside the buffer [frame_buffer,
// frame_buffer + frame_buffer_bytes) give 0 and writes there are dropped; a
// stream shorter than its two colour tables draws nothing and gives 0; a
// stream that ends before an instruction is complete (or before the fifth
// band end) ends the picture as 0xFE does. Instructions before that point
// have been drawn. After the fifth band end, a missing parameter byte gives 0.
int cg_decode(int32_t x, int32_t y, const uint8_t* stream, size_t size);

// The 16-bit parameter word after the fifth band, read without drawing.
// 0xFE counts as an instruction without operands, as in every other walk of
// the bands. If the stream ends before the fifth band end the result is 0;
// if it ends inside the parameter word, the missing byte counts as 0.
int cg_parameter(const uint8_t* stream, size_t size);
