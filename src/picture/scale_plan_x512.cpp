#include "picture/scale_plan_x512.h"

#include <array>

#if defined(__x86_64__)
// GCC 12 takes the undefined source of some AVX-512 intrinsics for a
// variable used uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#define PLAN64_BUILD __attribute__((noinline, target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace {

constexpr uint32_t CACHED_PLANS = 4;

thread_local ScalePlan64 plans[CACHED_PLANS];
thread_local uint32_t next_slot = 0;

// The 64 permute bytes of the block whose bytes run from first (to last,
// later ones repeating last): byte j is source position
// floor(min(first + j, last) * step / 65536) - base (positions and products
// in 32 bits).
PLAN64_BUILD void scale_plan64_permute(int32_t step, int32_t first, int32_t last, int32_t base,
                                       uint8_t* index) {
    const __m512i steps = _mm512_set1_epi32(step), top = _mm512_set1_epi32(last);
    const __m512i first16 = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i low = _mm512_set1_epi32(base);
    for (int32_t q = 0; q < 4; ++q) {
        const __m512i pos =
            _mm512_min_epi32(_mm512_add_epi32(_mm512_set1_epi32(first + 16 * q), first16), top);
        const __m512i d =
            _mm512_sub_epi32(_mm512_srai_epi32(_mm512_mullo_epi32(pos, steps), 16), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(index + 16 * q), _mm512_cvtepi32_epi8(d));
    }
}

}  // namespace

// Positions in 32 bits: at most 4096 bytes times a step of at most
// 2^17 + 2^11. Bytes past the row's end repeat its last position, which
// lies inside the last block's window.
PLAN64_BUILD bool scale_plan64_build(ScalePlan64& plan, int64_t step, uint32_t count) {
    plan.count = 0;
    const int64_t magnitude = step < 0 ? -step : step;
    if (count == 0 || count > PLAN_MAX_COUNT || magnitude > PLAN64_MAX_STEP) return false;
    const int32_t s = static_cast<int32_t>(step);
    const uint32_t blocks = (count + PLAN64_BLOCK - 1) / PLAN64_BLOCK;
    // Block b's first and last bytes and its lowest read.
    auto ends = [&](uint32_t b) {
        const int32_t at = static_cast<int32_t>(b * PLAN64_BLOCK);
        const int32_t n =
            static_cast<int32_t>(count) - at < 64 ? static_cast<int32_t>(count) - at : 64;
        return std::array<int32_t, 2>{at, at + n - 1};
    };
    bool two = false;
    for (uint32_t b = 0; b < blocks; ++b) {
        const auto [first, last] = ends(b);
        const int32_t p0 = first * s >> 16, p1 = last * s >> 16;
        const int32_t span = (p0 < p1 ? p1 - p0 : p0 - p1) + 1;
        if (span > 128) return false;
        two |= span > 64;
    }
    const int64_t clamp = scale_plan64_clamp(step, count, two);
    for (uint32_t b = 0; b < blocks; ++b) {
        const auto [first, last] = ends(b);
        const int64_t p0 = first * s >> 16, p1 = last * s >> 16;
        const int64_t lo = p0 < p1 ? p0 : p1;
        scale_plan64_permute(s, first, last, static_cast<int32_t>(lo < clamp ? lo : clamp),
                             plan.index[b]);
    }
    plan.step = step;
    plan.count = count;
    plan.two_halves = two;
    return true;
}

const ScalePlan64* scale_plan64_find(int64_t step, uint32_t count) {
    for (const ScalePlan64& plan : plans)
        if (plan.count == count && plan.step == step) return &plan;
    ScalePlan64& slot = plans[next_slot];
    next_slot = (next_slot + 1) % CACHED_PLANS;
    return scale_plan64_build(slot, step, count) ? &slot : nullptr;
}

#else

bool scale_plan64_build(ScalePlan64& plan, int64_t, uint32_t) {
    plan.count = 0;
    return false;
}

const ScalePlan64* scale_plan64_find(int64_t, uint32_t) {
    return nullptr;
}

#endif
