// Gather plans for the 64-byte stepped row copies (AVX-512 VBMI). Block b of
// a row is its destination bytes 64 b .. 64 b + 63 (the last one may be
// short); it reads one window of up to 128 source bytes starting at the
// lowest byte it reads, and picks its bytes out of it with one byte permute.
// The plan holds only those permutes: where each window starts follows from
// the step and is worked out as the row is copied, since a window offset
// loaded from memory makes the block's loads wait on that load.
#pragma once

#include <cstdint>

#include "picture/scale_plan.h"

constexpr uint32_t PLAN64_BLOCK = 64;
constexpr uint32_t PLAN64_MAX_BLOCKS = (PLAN_MAX_COUNT + PLAN64_BLOCK - 1) / PLAN64_BLOCK;
// Steps beyond this either way have no plan; up to 2 bytes every plan fits
// (64 bytes read at most 127 source bytes).
constexpr int64_t PLAN64_MAX_STEP = 2 * 65536 + 2048;

struct ScalePlan64 {
    int64_t step;
    uint32_t count;   // 0 for an unused cache slot
    bool two_halves;  // some window is wider than 64 bytes
    // Byte j of block b is byte index[b][j] of its window (0..127).
    alignas(64) uint8_t index[PLAN64_MAX_BLOCKS][PLAN64_BLOCK];
};

// The highest source byte a row reads, from its first (0 or more).
inline int64_t scale_plan64_row_hi(int64_t step, uint32_t count) {
    const int64_t last = static_cast<int64_t>(count - 1) * step >> 16;  // floor
    return last > 0 ? last : 0;
}

// Where a row reads at least one window's bytes (128 with two halves, else
// 64), no window starts past this, its last read less the window's width
// plus one, so that every window lies inside the row's reads; INT64_MAX for
// the other rows, whose windows all pass the row's last read.
inline int64_t scale_plan64_clamp(int64_t step, uint32_t count, bool two_halves) {
    const int64_t last = static_cast<int64_t>(count - 1) * step >> 16;  // floor
    const int64_t hi = last > 0 ? last : 0, span = (last < 0 ? -last : last) + 1;
    const int64_t window = two_halves ? 2 * PLAN64_BLOCK : PLAN64_BLOCK;
    return span >= window ? hi + 1 - window : INT64_MAX;
}

// The lowest source byte (from the row's first) that block b of a row reads.
inline int64_t scale_plan64_low(int64_t step, uint32_t count, uint32_t b) {
    const int64_t at = static_cast<int64_t>(b) * PLAN64_BLOCK;
    if (step >= 0) return at * step >> 16;
    const int64_t n = count - at < PLAN64_BLOCK ? count - at : PLAN64_BLOCK;
    return (at + n - 1) * step >> 16;
}

// Builds the plan for this step and count into plan: false, with plan.count
// 0, when the row has none (count 0 or above PLAN_MAX_COUNT, or some block
// would need a window of more than 128 bytes). Only call where the processor
// has AVX-512 F, BW and VBMI.
bool scale_plan64_build(ScalePlan64& plan, int64_t step, uint32_t count);

// The plan for this step and count (1..PLAN_MAX_COUNT), from a small
// per-thread cache (built when missing); nullptr when some block would need
// a window of more than 128 bytes (steps beyond about 2 bytes either way).
// Only call where the processor has AVX-512 F, BW and VBMI.
const ScalePlan64* scale_plan64_find(int64_t step, uint32_t count);
