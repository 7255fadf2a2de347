#include "picture/scale_plan.h"

namespace {

constexpr uint32_t CACHED_PLANS = 4;

thread_local ScalePlan plans[CACHED_PLANS];
thread_local uint32_t next_slot = 0;
const ScalePlan no_plan{};  // matches no row (count 0)

inline int64_t source_at(uint32_t k, int64_t step) {
    return (static_cast<int64_t>(k) * step) >> 16;  // floor
}

uint32_t lane_first(const ScalePlan& plan, uint32_t i) {
    return i < plan.count / PLAN_LANE ? i * PLAN_LANE : plan.count - PLAN_LANE;
}

// Lowest and highest source byte of lane i (positions move one way).
void lane_span(const ScalePlan& plan, uint32_t i, int64_t& lo, int64_t& hi) {
    const uint32_t first = lane_first(plan, i);
    const int64_t a = source_at(first, plan.step), b = source_at(first + PLAN_LANE - 1, plan.step);
    lo = a < b ? a : b;
    hi = a < b ? b : a;
}

// With 32-byte windows, whether every pair of whole lanes can take windows
// 16 bytes apart (base[2p + 1] = base[2p] + 16), so that a pair is read as
// two 32-byte loads 16 bytes apart; sets those bases if so.
bool pair_windows(ScalePlan& plan, int64_t row_lo, int64_t row_hi) {
    const uint32_t pairs = plan.count / PLAN_LANE / 2;
    if (pairs == 0) return false;
    for (uint32_t p = 0; p < pairs; ++p) {
        int64_t lo0, hi0, lo1, hi1;
        lane_span(plan, 2 * p, lo0, hi0);
        lane_span(plan, 2 * p + 1, lo1, hi1);
        int64_t b = lo0;
        if (lo1 - 16 < b) b = lo1 - 16;
        if (row_hi - 47 < b) b = row_hi - 47;
        if (b < row_lo || b < hi0 - 31 || b < hi1 - 47) return false;
        plan.base[2 * p] = static_cast<int32_t>(b);
        plan.base[2 * p + 1] = static_cast<int32_t>(b + 16);
    }
    return true;
}

__attribute__((noinline)) void build_plan(ScalePlan& plan, int64_t step, uint32_t count,
                                          uint32_t window, int64_t row_lo, int64_t row_hi) {
    plan.step = step;
    plan.count = count;
    plan.window = window;
    plan.lanes = count / PLAN_LANE + (count % PLAN_LANE ? 1 : 0);
    plan.row_lo = static_cast<int32_t>(row_lo);
    plan.row_hi = static_cast<int32_t>(row_hi);
    plan.paired = window == 32 && pair_windows(plan, row_lo, row_hi);
    const uint32_t fixed = plan.paired ? count / PLAN_LANE / 2 * 2 : 0;
    const int64_t highest_base = row_hi - static_cast<int64_t>(window - 1);
    for (uint32_t i = 0; i < plan.lanes; ++i) {
        int64_t base = plan.base[i];
        if (i >= fixed) {
            int64_t hi;
            lane_span(plan, i, base, hi);
            if (base > highest_base) base = highest_base;
            plan.base[i] = static_cast<int32_t>(base);
        }
        // Byte j reads window byte d = floor((start + j * step) / 65536) - base,
        // in 32-bit arithmetic from the start's whole and fractional parts
        // (the step is below 2^18 here), so that the loop vectorises.
        const int64_t start = static_cast<int64_t>(lane_first(plan, i)) * step;
        const int32_t frac = static_cast<int32_t>(start & 0xFFFF);
        const int32_t offset = static_cast<int32_t>((start >> 16) - base);
        const int32_t step32 = static_cast<int32_t>(step);
        for (int32_t j = 0; j < static_cast<int32_t>(PLAN_LANE); ++j) {
            const int32_t d = offset + ((frac + j * step32) >> 16);
            // 0..15 as is, 16..31 as 0x80 | (d - 16).
            plan.control[i][j] = static_cast<uint8_t>(d + (d > 15 ? 0x70 : 0));
        }
    }
}

}  // namespace

constinit thread_local const ScalePlan* scale_plan_last = &no_plan;

const ScalePlan* scale_plan_find(int64_t step, uint32_t count) {
    if (count < PLAN_LANE || count > PLAN_MAX_COUNT) return nullptr;
    const int64_t magnitude = step < 0 ? -step : step;
    // A lane of 16 spans at most ceil(15 * |step|) + 1 source bytes.
    const uint32_t window = magnitude <= 65536 ? 16 : 32;
    if (15 * magnitude > 31 * 65536) return nullptr;
    const int64_t last = source_at(count - 1, step);
    const int64_t row_lo = last < 0 ? last : 0, row_hi = last > 0 ? last : 0;
    if (row_hi - row_lo < static_cast<int64_t>(window - 1)) return nullptr;
    for (const ScalePlan& plan : plans)
        if (plan.count == count && plan.step == step) return scale_plan_last = &plan;
    ScalePlan& slot = plans[next_slot];
    next_slot = (next_slot + 1) % CACHED_PLANS;
    build_plan(slot, step, count, window, row_lo, row_hi);
    return scale_plan_last = &slot;
}
