// The CG decoder's fast path: instructions whose reads and writes lie well
// inside the buffer and the stream, walked with one table load per step.
//
// Position: u = 2 * (byte - chunk start) + 1 - has, where `has` says a nibble
// is pending. Every opcode moves u by an amount fixed by the opcode alone (no
// operand 2, nibble 3, byte 4, two bytes 6), so per chunk of the stream the
// step and the descriptor of every byte, as if it were an opcode, can be
// tabled ahead for both parities: the next instruction is then one load
// away, not an opcode load and a descriptor load. The pass also works out
// each position's pair value from its operand (all but a pending nibble,
// which is known only when the walk gets there) and the nibble it leaves
// pending, so that a pair is a frame load, a placement and two ORs.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t CG_CHUNK = 512;

// 16-bit pair values: literal placements, and those built from the two
// colour tables of one stream.
struct CgValues {
    uint16_t v[16 + 7 * 256 + 6 * 16];
};

struct CgChunk {
    CgValues values;  // the stream's pair values
    const uint8_t* base = nullptr;
    uint32_t bytes = 0;  // instructions starting in [base, base + bytes) run here
    uint32_t ulim = 0;   // 2 * bytes
    alignas(64) uint8_t step[2 * CG_CHUNK + 128];
    alignas(64) uint8_t step2[2 * CG_CHUNK + 128];  // the steps of two instructions
    alignas(64) uint16_t entry[2 * CG_CHUNK + 128];
    alignas(64) uint16_t value[2 * CG_CHUNK + 128];  // the pair's value part
    alignas(64) uint8_t pend[2 * CG_CHUNK + 128];    // twice the nibble left pending
};

// This thread's fast-path state, the literal part of its values filled.
CgChunk& cg_fast_state();

// Starts a stream with colour tables a and b: fills the values that come
// from them and forgets the tabled chunk.
void cg_fast_begin(CgChunk& c, const uint8_t* a, const uint8_t* b);

// Tables the instructions starting in [base, base + bytes); the stream must
// go on for at least 48 bytes after them (bytes <= CG_CHUNK).
void cg_fast_chunk(CgChunk& c, const uint8_t* base, uint32_t bytes);

// The same with one form of the table fill (false: not on this processor).
// Every form fills the same entries: step, step2, entry, value and pend for
// u < 2 * bytes + 16.
enum class CgTableForm { Scalar, Avx2 };
bool cg_fast_chunk_with(CgChunk& c, const uint8_t* base, uint32_t bytes, CgTableForm form);

// Runs instructions from p (with `nib` = 0x10 | pending nibble, or 0) while
// they start inside the chunk and dest stays at or below dhi, which must lie
// at least 32 bytes before the buffer's end `end`; dest must lie inside the
// buffer [start, end). Stops before band ends, the end mark, copies that
// would pass `end` and (in the first 5120 bytes) instructions that would read
// before `start`, leaving p, d and nib at the first instruction not run.
void cg_fast_run(const CgChunk& c, const uint8_t*& p, uint8_t*& d, unsigned& nib,
                 const uint8_t* dhi, const uint8_t* start, const uint8_t* end);
