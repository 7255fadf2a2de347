// Gather plans for stepped row copies. Which source byte each destination
// byte takes depends only on the step and the count (every row starts at its
// first source byte), so a plan made once serves every row of a zoom: per
// lane of 16 destination bytes, the offset of a 16- or 32-byte source window
// and the byte shuffle that picks the lane's bytes out of it.
//
// Rows of 32 bytes or more are cut into blocks of 32 (lanes 2b and 2b + 1):
// the first at the row's start, block b at 32 b - shift after it, and the
// last ending at the row's end, overlapping the one before. A destination
// `shift` bytes past a 32-byte boundary thus has every block between the
// first and the last stored aligned. Shorter rows have two lanes: one at 0
// and one ending at the row's end.
#pragma once

#include <cstdint>

constexpr uint32_t PLAN_LANE = 16;
constexpr uint32_t PLAN_BLOCK = 32;
constexpr uint32_t PLAN_MAX_COUNT = 4096;
constexpr uint32_t PLAN_MAX_BLOCKS = PLAN_MAX_COUNT / PLAN_BLOCK + 1;
constexpr uint32_t PLAN_MAX_LANES = 2 * PLAN_MAX_BLOCKS;

// How a plan's blocks read their windows.
enum ScalePlanKind : uint32_t {
    PLAN_NARROW,  // 16-byte windows (steps up to 1 either way)
    PLAN_PAIRED,  // 32-byte windows, lane 2b + 1's 16 bytes after lane 2b's
    PLAN_WIDE,    // 32-byte windows anywhere
};

// One block of 32 destination bytes (two lanes), 64 bytes apart so that the
// gather loop addresses the block and its destination with one counter.
struct alignas(64) ScalePlanBlock {
    // Byte j of the block comes from byte control[j] of its lane's window,
    // written for a pair of 16-byte shuffles: 0..15 picks from the window's
    // first half (and 0x80 | n from its second half), so that the first
    // shuffle with control and the second with control ^ 0x80 each yield
    // their bytes and zero elsewhere.
    uint8_t control[PLAN_BLOCK];
    // Source offset of each lane's window from the row's first source byte.
    // Every window lies between the lowest and highest byte the row reads.
    int32_t base[2];
};

struct ScalePlan {
    int64_t step;
    uint32_t count;  // 0 for an unused cache slot
    ScalePlanKind kind;
    uint32_t blocks;  // 32-byte blocks; 0 for rows below 32 bytes (one block's lanes)
    uint32_t shift;   // 0..31, always 0 for rows below 32 bytes
    // The row's writes meet its reads exactly when (dst - src) - meet_first,
    // as an unsigned number, is below meet_span.
    int64_t meet_first;
    uint64_t meet_span;
    ScalePlanBlock block[PLAN_MAX_BLOCKS];
};

// The plan last returned on this thread (an empty one at first).
extern constinit thread_local const ScalePlan* scale_plan_last;

// The plan for this step, count and block shift (0..31; ignored below 32
// bytes), from a small per-thread cache (built when missing); nullptr when
// the row has none: count below 16 or above PLAN_MAX_COUNT, a step of more
// than 31/15 bytes either way, or a row that reads fewer source bytes than
// one window. Sets scale_plan_last.
const ScalePlan* scale_plan_find(int64_t step, uint32_t count, uint32_t shift);

// Blocks of a row of count >= 32 bytes with this shift.
inline uint32_t scale_plan_blocks(uint32_t count, uint32_t shift) {
    return 1 + (count - PLAN_BLOCK + shift + PLAN_BLOCK - 1) / PLAN_BLOCK;
}

// The shift that stores the middle blocks of a row at dst aligned, where
// that costs no more than one block in eight (short rows keep shift 0
// unless it adds no block).
inline uint32_t scale_plan_shift(const uint8_t* dst, uint32_t count) {
    if (count < PLAN_BLOCK) return 0;
    const uint32_t shift = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dst) & 31);
    if (count >= 8 * PLAN_BLOCK || scale_plan_blocks(count, shift) == scale_plan_blocks(count, 0))
        return shift;
    return 0;
}

// Destination offset of block b of a plan with blocks >= 1.
inline uint32_t scale_plan_block_at(const ScalePlan& plan, uint32_t b) {
    if (b == 0) return 0;
    const uint32_t at = b * PLAN_BLOCK - plan.shift;
    return at < plan.count - PLAN_BLOCK ? at : plan.count - PLAN_BLOCK;
}

// Whether a row with this plan, from src to dst, writes bytes it reads.
inline bool scale_plan_meets(const ScalePlan& plan, const uint8_t* src, const uint8_t* dst) {
    const int64_t d = reinterpret_cast<intptr_t>(dst) - reinterpret_cast<intptr_t>(src);
    return static_cast<uint64_t>(d - plan.meet_first) < plan.meet_span;
}
