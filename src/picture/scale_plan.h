// Gather plans for stepped row copies. Which source byte each destination
// byte takes depends only on the step and the count (every row starts at its
// first source byte), so a plan made once serves every row of a zoom: per
// lane of 16 destination bytes, the offset of a 16- or 32-byte source window
// and the byte shuffle that picks the lane's bytes out of it.
#pragma once

#include <cstdint>

constexpr uint32_t PLAN_LANE = 16;
constexpr uint32_t PLAN_MAX_COUNT = 4096;
constexpr uint32_t PLAN_MAX_LANES = PLAN_MAX_COUNT / PLAN_LANE + 1;

struct ScalePlan {
    int64_t step;
    uint32_t count;   // 0 for an unused cache slot
    uint32_t window;  // source bytes per lane: 16, or 32 for steps above 1
    uint32_t lanes;   // count / 16 whole lanes, then one ending at count if any is left
    // Whole lanes 2p and 2p + 1 have windows 16 bytes apart (32-byte windows
    // of steps above 1 only).
    bool paired;
    // Lowest and highest source offset the row reads (row_lo <= 0 <= row_hi).
    int32_t row_lo, row_hi;
    // Source offset of each lane's window from the row's first source byte.
    // Every window lies between the lowest and highest byte the row reads.
    int32_t base[PLAN_MAX_LANES];
    // Byte j of lane i comes from window byte control[i][j], written for a
    // pair of 16-byte shuffles: 0..15 picks from the window's first half
    // (and 0x80 | n from its second half), so that the first shuffle with
    // control and the second with control ^ 0x80 each yield their bytes and
    // zero elsewhere.
    alignas(32) uint8_t control[PLAN_MAX_LANES][PLAN_LANE];
};

// The plan last returned on this thread (an empty one at first).
extern constinit thread_local const ScalePlan* scale_plan_last;

// The plan for this step and count, from a small per-thread cache (built
// when missing); nullptr when the row has none: count below 16 or above
// PLAN_MAX_COUNT, a step of more than 31/15 bytes either way, or a row that
// reads fewer source bytes than one window. Sets scale_plan_last.
const ScalePlan* scale_plan_find(int64_t step, uint32_t count);
