// The CG decoder's block path (AVX-512 BW and VBMI): runs of pairs and
// copies of up to 8 pairs decoded up to 64 pairs at a time in vector
// registers, fastest where pairs and copies alternate at random
// (photographs), where the walk's tests of kind mispredict.
//
// Per window of 61 stream bytes, a table of the next instruction's position
// for every position (both nibble states, as in cg_fast.h) and its powers 2
// to 64 find the starts of its instructions from any entry by six lookups,
// and its exit from each entry by one. Each output byte is then a value, a
// copy of the byte 1 to 16 places before it (resolved by pointer doubling
// over the block) or a byte from rows above (permutes of loads taken at
// fixed distances). Skips and long copies run one at a time between blocks.
// The stages of four windows run in each turn (see cg_block.cpp).
#pragma once

#include <cstdint>

// What the block path needs around dest: it reads up to CG_BLOCK_BACK bytes
// behind and reads and writes up to CG_BLOCK_AHEAD bytes ahead.
constexpr int64_t CG_BLOCK_BACK = 5120 + 16;
constexpr int64_t CG_BLOCK_AHEAD = 128;

// False where the processor lacks AVX-512 BW and VBMI.
bool cg_block_available();

// Whether the decoder takes the block path on this thread (by default where
// available); set returns false when asked for it where it is not available.
bool cg_block_enabled();
bool cg_block_set(bool on);

// Runs instructions from p (nib: 0x10 | the pending nibble, or 0) while dest
// lies in [start + CG_BLOCK_BACK, dhi] (dhi at most end - CG_BLOCK_AHEAD) and
// the stream holds 128 bytes from each window on. Stops before band ends, the
// end mark, skips past dhi and copies that would pass `end`, leaving p, d and
// nib at the first instruction not run. Returns true when it stopped because
// its blocks were short (the walk is then the faster). colours: tables A
// and B.
bool cg_block_run(const uint8_t* colours, const uint8_t*& p, uint8_t*& d, unsigned& nib,
                  const uint8_t* dhi, const uint8_t* start, const uint8_t* end,
                  const uint8_t* stream_end);
