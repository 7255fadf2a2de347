#include "picture/scale_plan.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Plans are only made for the AVX2 row copies.
#if defined(__x86_64__)
#define PLAN_BUILD __attribute__((noinline, target("avx2")))
#else
#define PLAN_BUILD __attribute__((noinline))
#endif

namespace {

constexpr uint32_t CACHED_PLANS = 4;

thread_local ScalePlan plans[CACHED_PLANS];
thread_local uint32_t next_slot = 0;
const ScalePlan no_plan{};  // matches no row (count 0)

inline int64_t source_at(uint32_t k, int64_t step) {
    return (static_cast<int64_t>(k) * step) >> 16;  // floor
}

// Each lane's first source position (16.16), its lowest and highest source
// byte and its window's offset, lanes 2b and 2b + 1 of block b in two
// arrays so that the loops over blocks run on whole vectors.
struct Lanes {
    alignas(32) int32_t at[2][PLAN_MAX_BLOCKS];
    alignas(32) int32_t lo[2][PLAN_MAX_BLOCKS];
    alignas(32) int32_t hi[2][PLAN_MAX_BLOCKS];
    alignas(32) int32_t base[2][PLAN_MAX_BLOCKS];
};

// With 32-byte windows, whether every block's lanes can take windows 16
// bytes apart (the second lane's 16 bytes after the first's), so that a
// block is read as two 32-byte loads 16 bytes apart; sets those bases if so.
bool pair_windows(Lanes& l, uint32_t blocks, int32_t row_lo, int32_t row_hi) {
    int32_t ok = 1;
    for (uint32_t b = 0; b < blocks; ++b) {
        int32_t base = l.lo[0][b];
        base = l.lo[1][b] - 16 < base ? l.lo[1][b] - 16 : base;
        base = row_hi - 47 < base ? row_hi - 47 : base;
        ok &= (base >= row_lo) & (base >= l.hi[0][b] - 31) & (base >= l.hi[1][b] - 47);
        l.base[0][b] = base;
        l.base[1][b] = base + 16;
    }
    return ok != 0;
}

// Byte j of a lane whose first source position is start (16.16) reads
// window byte d = floor((start + j * step) / 65536) - base, which is
// ((frac + (whole - base) * 65536 + j * step) >> 16) in 32 bits (the step is
// below 2^18 here); stored as 0..15, or 0x80 | (d - 16) for 16..31.
#if defined(__x86_64__)
__attribute__((target("avx2"))) inline void fill_controls(ScalePlan& plan, const int32_t* start0,
                                                          const int32_t* start1) {
    const int32_t s = static_cast<int32_t>(plan.step);
    // Positions of bytes 0-3, 8-11 and 4-7, 12-15: the packs below put them
    // back in order.
    const __m256i js_a =
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11), _mm256_set1_epi32(s));
    const __m256i js_b =
        _mm256_mullo_epi32(_mm256_setr_epi32(4, 5, 6, 7, 12, 13, 14, 15), _mm256_set1_epi32(s));
    const __m256i fifteen = _mm256_set1_epi8(15), high = _mm256_set1_epi8(0x70);
    auto words = [&](int32_t at) __attribute__((target("avx2"))) {
        const __m256i v = _mm256_set1_epi32(at);
        return _mm256_packus_epi32(_mm256_srai_epi32(_mm256_add_epi32(v, js_a), 16),
                                   _mm256_srai_epi32(_mm256_add_epi32(v, js_b), 16));
    };
    const uint32_t blocks = plan.blocks ? plan.blocks : 1;
    for (uint32_t b = 0; b < blocks; ++b) {
        // The first lane's bytes 0-7, the second's 0-7, the first's 8-15,
        // the second's 8-15; the qword permute puts them in order.
        __m256i d = _mm256_packus_epi16(words(start0[b]), words(start1[b]));
        d = _mm256_permute4x64_epi64(d, 0xD8);
        d = _mm256_add_epi8(d, _mm256_and_si256(_mm256_cmpgt_epi8(d, fifteen), high));
        _mm256_store_si256(reinterpret_cast<__m256i*>(plan.block[b].control), d);
    }
}
#else
void fill_controls(ScalePlan& plan, const int32_t* start0, const int32_t* start1) {
    const int32_t s = static_cast<int32_t>(plan.step);
    const uint32_t lanes = plan.blocks ? 2 * plan.blocks : 2;
    for (uint32_t i = 0; i < lanes; ++i) {
        const int32_t start = (i & 1 ? start1 : start0)[i / 2];
        for (int32_t j = 0; j < static_cast<int32_t>(PLAN_LANE); ++j) {
            const int32_t d = (start + j * s) >> 16;
            plan.block[i / 2].control[(i & 1) * PLAN_LANE + j] =
                static_cast<uint8_t>(d + (d > 15 ? 0x70 : 0));
        }
    }
}
#endif

// Positions in 32 bits: a count of at most 4096 times a step below 2^18.
PLAN_BUILD void build_plan(ScalePlan& plan, int64_t step, uint32_t count, uint32_t shift,
                           uint32_t window, int64_t row_lo, int64_t row_hi) {
    plan.step = step;
    plan.count = count;
    plan.shift = shift;
    // The first block, then one per 32 bytes up to the one ending at count.
    plan.blocks = count < PLAN_BLOCK ? 0 : scale_plan_blocks(count, shift);
    const uint32_t blocks = plan.blocks ? plan.blocks : 1;
    plan.meet_first = row_lo - static_cast<int64_t>(count) + 1;
    plan.meet_span = static_cast<uint64_t>(row_hi - row_lo + count);
    const int32_t s = static_cast<int32_t>(step);
    Lanes l;
    if (plan.blocks == 0) {
        l.at[0][0] = 0;
        l.at[1][0] = static_cast<int32_t>(count - PLAN_LANE) * s;
    } else {
        const int32_t last = static_cast<int32_t>(count - PLAN_BLOCK);
        for (uint32_t b = 0; b < blocks; ++b) {
            int32_t first = static_cast<int32_t>(b * PLAN_BLOCK - shift);
            first = b == 0 ? 0 : first < last ? first : last;
            l.at[0][b] = first * s;
            l.at[1][b] = (first + static_cast<int32_t>(PLAN_LANE)) * s;
        }
    }
    for (uint32_t h = 0; h < 2; ++h) {
        for (uint32_t b = 0; b < blocks; ++b) {
            const int32_t x = l.at[h][b] >> 16, y = (l.at[h][b] + 15 * s) >> 16;
            l.lo[h][b] = x < y ? x : y;
            l.hi[h][b] = x < y ? y : x;
        }
    }
    const int32_t lo32 = static_cast<int32_t>(row_lo), hi32 = static_cast<int32_t>(row_hi);
    if (window == 16)
        plan.kind = PLAN_NARROW;
    else
        plan.kind = plan.blocks && pair_windows(l, blocks, lo32, hi32) ? PLAN_PAIRED : PLAN_WIDE;
    if (plan.kind != PLAN_PAIRED) {
        const int32_t highest_base = hi32 - static_cast<int32_t>(window - 1);
        for (uint32_t h = 0; h < 2; ++h)
            for (uint32_t b = 0; b < blocks; ++b)
                l.base[h][b] = l.lo[h][b] > highest_base ? highest_base : l.lo[h][b];
    }
    alignas(32) int32_t start[2][PLAN_MAX_BLOCKS];
    for (uint32_t h = 0; h < 2; ++h)
        for (uint32_t b = 0; b < blocks; ++b) start[h][b] = l.at[h][b] - l.base[h][b] * 65536;
    for (uint32_t b = 0; b < blocks; ++b) {
        plan.block[b].base[0] = l.base[0][b];
        plan.block[b].base[1] = l.base[1][b];
    }
    fill_controls(plan, start[0], start[1]);
}

}  // namespace

constinit thread_local const ScalePlan* scale_plan_last = &no_plan;

const ScalePlan* scale_plan_find(int64_t step, uint32_t count, uint32_t shift) {
    if (count < PLAN_LANE || count > PLAN_MAX_COUNT) return nullptr;
    const int64_t magnitude = step < 0 ? -step : step;
    // A lane of 16 spans at most ceil(15 * |step|) + 1 source bytes.
    const uint32_t window = magnitude <= 65536 ? 16 : 32;
    if (15 * magnitude > 31 * 65536) return nullptr;
    const int64_t last = source_at(count - 1, step);
    const int64_t row_lo = last < 0 ? last : 0, row_hi = last > 0 ? last : 0;
    if (row_hi - row_lo < static_cast<int64_t>(window - 1)) return nullptr;
    shift = count < PLAN_BLOCK ? 0 : shift & 31;
    for (const ScalePlan& plan : plans)
        if (plan.count == count && plan.step == step && plan.shift == shift)
            return scale_plan_last = &plan;
    ScalePlan& slot = plans[next_slot];
    next_slot = (next_slot + 1) % CACHED_PLANS;
    build_plan(slot, step, count, shift, window, row_lo, row_hi);
    return scale_plan_last = &slot;
}
