#include "picture/scale_plan.h"

namespace {

constexpr uint32_t CACHED_PLANS = 4;

thread_local ScalePlan plans[CACHED_PLANS];
thread_local uint32_t next_slot = 0;

void build_plan(ScalePlan& plan, int64_t step, uint32_t count, uint32_t window, int64_t row_hi) {
    plan.step = step;
    plan.count = count;
    plan.window = window;
    const uint32_t whole = count / PLAN_LANE;
    plan.lanes = whole + (count % PLAN_LANE ? 1 : 0);
    const int64_t highest_base = row_hi - static_cast<int64_t>(window - 1);
    for (uint32_t i = 0; i < plan.lanes; ++i) {
        const uint32_t first = i < whole ? i * PLAN_LANE : count - PLAN_LANE;
        int64_t pos = static_cast<int64_t>(first) * step;
        int32_t at[PLAN_LANE];
        for (uint32_t j = 0; j < PLAN_LANE; ++j, pos += step)
            at[j] = static_cast<int32_t>(pos >> 16);
        // Positions move one way, so the lowest is at one end of the lane.
        int64_t base = at[0] < at[PLAN_LANE - 1] ? at[0] : at[PLAN_LANE - 1];
        if (base > highest_base) base = highest_base;
        plan.base[i] = static_cast<int32_t>(base);
        for (uint32_t j = 0; j < PLAN_LANE; ++j) {
            const uint32_t d = static_cast<uint32_t>(at[j] - base);
            plan.control[i][j] = static_cast<uint8_t>(d < 16 ? d : 0x80 | (d - 16));
        }
    }
}

}  // namespace

const ScalePlan* scale_plan(int64_t step, uint32_t count) {
    if (count < PLAN_LANE || count > PLAN_MAX_COUNT) return nullptr;
    const int64_t magnitude = step < 0 ? -step : step;
    // A lane of 16 spans at most ceil(15 * |step|) + 1 source bytes.
    const uint32_t window = magnitude <= 65536 ? 16 : 32;
    if (15 * magnitude > 31 * 65536) return nullptr;
    const int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;  // floor
    const int64_t row_lo = last < 0 ? last : 0, row_hi = last > 0 ? last : 0;
    if (row_hi - row_lo < static_cast<int64_t>(window - 1)) return nullptr;
    for (const ScalePlan& plan : plans)
        if (plan.count == count && plan.step == step) return &plan;
    ScalePlan& slot = plans[next_slot];
    next_slot = (next_slot + 1) % CACHED_PLANS;
    build_plan(slot, step, count, window, row_hi);
    return &slot;
}
