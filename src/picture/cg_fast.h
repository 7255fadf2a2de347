// The CG decoder's fast path: instructions whose reads and writes lie well
// inside the buffer and the stream, walked with one table load per two
// instructions.
//
// Position: u = 2 * (byte - chunk start) + 1 - has, where `has` says a nibble
// is pending. Every opcode moves u by an amount fixed by the opcode alone (no
// operand 2, nibble 3, byte 4, two bytes 6), so per chunk of the stream the
// step and the descriptor of every byte, as if it were an opcode, can be
// tabled ahead for both parities: the next instruction is then one load
// away, not an opcode load and a descriptor load. The pass also works out
// the value part of each position's pair from its operand bytes (for the
// forms whose operand is a byte or two, and for the nibble forms with none
// pending; a pending nibble is known only when the walk gets there), and
// the step of two instructions: a pair is then a frame load, a placement
// and an OR, and the walk's chain of loads and adds is one link per two
// instructions.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t CG_CHUNK = 512;

// 16-bit pair values: literal placements, and those built from the two
// colour tables of one stream.
struct CgValues {
    uint16_t v[16 + 7 * 256 + 6 * 16];
};

// What the fast path does with one opcode, given whether a nibble is
// pending (see cg_fast.cpp).
struct CgDesc {
    int16_t off = 0;     // pairs and short far copies: frame load at the new dest + off;
                         // other copies: minus the distance
    int16_t voff = 0;    // pairs and short far copies: their 16-byte load, the same way
    uint16_t ma = 0;     // frame bytes taken
    uint16_t kmask = 0;  // short far copies: the bytes of the 16 before the new dest
                         // that their 16-byte move stores (all but the last pair)
    uint32_t mul = 0;    // their placement, times 256; bits 24-31: bytes written
                         // (copies: the length, K_LONG: the member)
    uint16_t tix = 0;    // K_PAIR_NIB: byte offset of the pending nibble's row of values
    uint8_t moves = 0;   // short far copies without a masked store: the offsets of the
                         // middle 4-byte moves, low and high half
    uint8_t kind = 0;
};

struct CgChunk {
    // Per (has, opcode), first in the record: the entries are byte offsets
    // from its start, so that a descriptor's fields are one load each.
    CgDesc desc[512];
    CgValues values;      // the stream's pair values
    uint8_t colours[32];  // its colour tables A and B
    const uint8_t* base = nullptr;
    uint32_t bytes = 0;  // instructions starting in [base, base + bytes) run here
    uint32_t ulim = 0;   // 2 * bytes
    alignas(64) uint8_t step[2 * CG_CHUNK + 128];
    alignas(64) uint8_t step2[2 * CG_CHUNK + 128];  // the steps of two instructions
    alignas(64) uint16_t entry[2 * CG_CHUNK + 128];
    alignas(64) uint16_t value[2 * CG_CHUNK + 128];  // the pair's value part
};

// Fills what never changes: the descriptors and the literal part of the
// values (cg_fast_run takes only a record set up so).
void cg_fast_init(CgChunk& c);

// This thread's fast-path state, set up by cg_fast_init.
CgChunk& cg_fast_state();

// Starts a stream with colour tables a and b: fills the values that come
// from them and forgets the tabled chunk.
void cg_fast_begin(CgChunk& c, const uint8_t* a, const uint8_t* b);

// Tables the instructions starting in [base, base + bytes); the stream must
// go on for at least 48 bytes after them (bytes <= CG_CHUNK).
void cg_fast_chunk(CgChunk& c, const uint8_t* base, uint32_t bytes);

// The same with one form of the table fill (false: not on this processor).
// Every form fills the same entries: step, step2, entry and value for
// u < 2 * bytes + 16.
enum class CgTableForm { Scalar, Avx2, Avx512 };
bool cg_fast_chunk_with(CgChunk& c, const uint8_t* base, uint32_t bytes, CgTableForm form);

// The walk cg_fast_run takes on this thread: Chosen (the default) times the
// plain and the wide form (pairs and short far copies on one path, with
// AVX-512) and takes the faster; Plain and Wide force one, for tests and
// measurements (false: Wide is not on this processor). Resets the timing.
enum class CgWalkForm { Chosen, Plain, Wide };
bool cg_fast_set_walk(CgWalkForm form);

// Runs instructions from p (with `nib` = 0x10 | pending nibble, or 0) while
// they start inside the chunk and dest stays at or below dhi, which must lie
// at least 32 bytes before the buffer's end `end`; dest must lie inside the
// buffer [start, end). Stops before band ends, the end mark, copies that
// would pass `end` and (in the first 5120 bytes) instructions that would read
// before `start`, leaving p, d and nib at the first instruction not run.
void cg_fast_run(const CgChunk& c, const uint8_t*& p, uint8_t*& d, unsigned& nib,
                 const uint8_t* dhi, const uint8_t* start, const uint8_t* end);
