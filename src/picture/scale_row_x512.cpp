// Stepped row copies in 64-byte AVX-512 blocks (BW, VL and VBMI), for the
// forms where they measured faster than the 32-byte ones: byte-masked loads
// and stores touch exactly a row's bytes, so a row needs no overlapping
// tail, and keyed copies leave the key bytes out of the store's mask instead
// of reading the destination. They take keyed steps 1 and -1 and plain step
// -1 in one-row calls; one-row calls of up to one block at every step but 1
// whose reads span at most 128 bytes (one kept permute), and longer ones at
// other steps up to 2 either way (a kept plan); and in jobs of many rows,
// rows of up to one block at steps 1/2 and -1 and the longer rows at other
// steps up to about 2 either way (one two-source byte permute per block
// through a plan). Every other row goes to the 32-byte forms
// (scale_row_wide.cpp), as do rows that write bytes they read.
#include <atomic>

#include "picture/row_bytes.h"
#include "picture/scale_plan_x512.h"
#include "picture/scale_row.h"

#if defined(__x86_64__)
// GCC 12 takes the undefined source of the zero-masking AVX-512 intrinsics
// for a variable used uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#define X512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))
// The one-row entry points, and the short rows' new-step path, start on a
// 64-byte boundary: their tests of the step and count come before every
// row's work, and where the linker put them moved the 64-byte rows by
// 5-10 %.
#define ENTRY __attribute__((aligned(64)))

namespace {

constexpr size_t BLOCK = 64;

// The first n bytes of a block, all of them from 64 on (bzhi reads only the
// index's low byte).
X512 inline __mmask64 low_bytes(size_t n) {
    return _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(n < BLOCK ? n : BLOCK));
}

// Stores the bytes of v under m at d; the keyed form leaves out the key bytes.
template <bool Keyed>
X512 inline void put(uint8_t* d, __m512i v, __mmask64 m, __m512i keys) {
    if (Keyed) m = _mm512_mask_cmpneq_epi8_mask(m, v, keys);
    _mm512_mask_storeu_epi8(d, m, v);
}
template <bool Keyed>
X512 inline void put_full(uint8_t* d, __m512i v, __m512i keys) {
    if (Keyed)
        _mm512_mask_storeu_epi8(d, _mm512_cmpneq_epi8_mask(v, keys), v);
    else
        _mm512_storeu_si512(d, v);
}

// The blocks of a row: a full one at the start (or the whole row), then
// whole ones from the destination's first 64-byte boundary after it, stored
// aligned, then the bytes left. block(at, n) gives the 64 bytes for dst + at,
// of which the first n are the row's (64 for every block but the last).
template <bool Keyed, class Block>
X512 inline __attribute__((always_inline)) void put_row(uint8_t* dst, size_t count, Block block,
                                                        __m512i keys) {
    if (count <= BLOCK) {
        put<Keyed>(dst, block(0, count), low_bytes(count), keys);
        return;
    }
    put_full<Keyed>(dst, block(0, BLOCK), keys);
    size_t at = BLOCK - (reinterpret_cast<uintptr_t>(dst) & (BLOCK - 1));
    for (; at + BLOCK <= count; at += BLOCK) put_full<Keyed>(dst + at, block(at, BLOCK), keys);
    if (at < count) put<Keyed>(dst + at, block(at, count - at), low_bytes(count - at), keys);
}

// Step 1, keyed.
X512 inline __attribute__((always_inline)) void keyed_copy(const uint8_t* src, uint8_t* dst,
                                                           size_t count, __m512i keys) {
    put_row<true>(
        dst, count,
        [&](size_t at, size_t n) X512 {
            return n >= BLOCK ? _mm512_loadu_si512(src + at)
                              : _mm512_maskz_loadu_epi8(low_bytes(n), src + at);
        },
        keys);
}

// Step 1/2, rows of up to one block: byte j from source byte j / 2.
template <bool Keyed>
X512 inline __attribute__((always_inline)) void double_block(const uint8_t* src, uint8_t* dst,
                                                             size_t count, __m512i keys) {
    const __m512i halves = _mm512_set_epi64(
        0x1F1F1E1E1D1D1C1C, 0x1B1B1A1A19191818, 0x1717161615151414, 0x1313121211111010,
        0x0F0F0E0E0D0D0C0C, 0x0B0B0A0A09090808, 0x0707060605050404, 0x0303020201010000);
    const __m512i v = _mm512_maskz_loadu_epi8(low_bytes((count + 1) / 2), src);
    put<Keyed>(dst, _mm512_permutexvar_epi8(halves, v), low_bytes(count), keys);
}

// Step -1: byte at + j from src[-(at + j)], out of the 64 bytes ending at
// src - at, of which the last n are loaded.
template <bool Keyed>
X512 inline __attribute__((always_inline)) void mirror_row(const uint8_t* src, uint8_t* dst,
                                                           size_t count, __m512i keys) {
    const __m512i reverse = _mm512_set_epi64(
        0x0001020304050607, 0x08090A0B0C0D0E0F, 0x1011121314151617, 0x18191A1B1C1D1E1F,
        0x2021222324252627, 0x28292A2B2C2D2E2F, 0x3031323334353637, 0x38393A3B3C3D3E3F);
    put_row<Keyed>(
        dst, count,
        [&](size_t at, size_t n) X512 {
            const uint8_t* from = src - at - (BLOCK - 1);
            const __m512i v = n >= BLOCK ? _mm512_loadu_si512(from)
                                         : _mm512_maskz_loadu_epi8(~low_bytes(BLOCK - n), from);
            return _mm512_permutexvar_epi8(reverse, v);
        },
        keys);
}

// Rows at other steps through a plan: block b at dst + 64 b, its window
// from the lowest source byte it reads (see scale_plan64_clamp). The window
// limits are worked out from the step and count, which are in registers: a
// window address that waits on a load holds the row back.
//
// Rows that read at least a window's bytes load whole windows, all of them
// inside the row's reads.
template <bool Keyed, bool TwoHalves>
X512 inline __attribute__((always_inline)) void gather_whole(const uint8_t* index, int64_t step,
                                                             uint32_t count, const uint8_t* src,
                                                             uint8_t* dst, __m512i keys) {
    const int64_t clamp = scale_plan64_clamp(step, count, TwoHalves);
    auto block = [&](int64_t lo, size_t b) X512 __attribute__((always_inline)) {
        const uint8_t* w = src + (lo < clamp ? lo : clamp);
        const __m512i ix = _mm512_load_si512(index + BLOCK * b);
        return TwoHalves ? _mm512_permutex2var_epi8(_mm512_loadu_si512(w), ix,
                                                    _mm512_loadu_si512(w + BLOCK))
                         : _mm512_permutexvar_epi8(ix, _mm512_loadu_si512(w));
    };
    const size_t whole = count / BLOCK, rest = count - BLOCK * whole;
    const int64_t block_step = static_cast<int64_t>(BLOCK) * step;
    int64_t pos = step < 0 ? static_cast<int64_t>(BLOCK - 1) * step : 0;
    for (size_t b = 0; b < whole; ++b, pos += block_step)
        put_full<Keyed>(dst + BLOCK * b, block(pos >> 16, b), keys);
    if (rest != 0)
        put<Keyed>(dst + BLOCK * whole,
                   block(scale_plan64_low(step, count, static_cast<uint32_t>(whole)), whole),
                   low_bytes(rest), keys);
}

// The other rows: every window passes the row's last read and loads only
// the bytes up to it.
template <bool Keyed, bool TwoHalves>
X512 inline __attribute__((always_inline)) void gather_masked(const uint8_t* index, int64_t step,
                                                              uint32_t count, const uint8_t* src,
                                                              uint8_t* dst, __m512i keys) {
    const int64_t row_hi = scale_plan64_row_hi(step, count);
    auto block = [&](int64_t lo, size_t b) X512 __attribute__((always_inline)) {
        const uint8_t* w = src + lo;
        const size_t have = static_cast<size_t>(row_hi - lo + 1);
        const __m512i ix = _mm512_load_si512(index + BLOCK * b);
        const __m512i a = _mm512_maskz_loadu_epi8(low_bytes(have), w);
        if (!TwoHalves) return _mm512_permutexvar_epi8(ix, a);
        const __m512i h = have > BLOCK ? _mm512_maskz_loadu_epi8(low_bytes(have - BLOCK), w + BLOCK)
                                       : _mm512_setzero_si512();
        return _mm512_permutex2var_epi8(a, ix, h);
    };
    const uint32_t blocks = (count + BLOCK - 1) / BLOCK;
    for (uint32_t b = 0; b < blocks; ++b)
        put<Keyed>(dst + BLOCK * b, block(scale_plan64_low(step, count, b), b),
                   low_bytes(count - BLOCK * b), keys);
}

// Whether rows of this plan load whole windows.
inline bool gathers_whole(const ScalePlan64& plan) {
    return scale_plan64_clamp(plan.step, plan.count, plan.two_halves) != INT64_MAX;
}

// A row through the 32-byte forms.
template <bool Keyed>
inline void wide_row(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                     int32_t step_int, uint32_t key) {
    if (Keyed)
        scale_row_keyed_wide(src, dst, count, step_frac, step_int, key);
    else
        scale_row_wide(src, dst, count, step_frac, step_int);
}

// Whether dst .. dst + count - 1 meets src .. src + count - 1.
inline bool copy_meets(const uint8_t* src, const uint8_t* dst, uint32_t count) {
    return static_cast<uintptr_t>(dst - src + (count - 1)) <= 2 * static_cast<uintptr_t>(count - 1);
}

// The one-row bodies, out of line so that the entry points, which send every
// other row straight on to the 32-byte forms, stay small. Rows that meet
// their own reads go there too.
X512 __attribute__((noinline)) void keyed_copy_row(const uint8_t* src, uint8_t* dst, uint32_t count,
                                                   uint32_t key) {
    if (copy_meets(src, dst, count)) {
        scale_row_keyed_wide(src, dst, count, 0, 1, key);
        return;
    }
    keyed_copy(src, dst, count, _mm512_set1_epi8(static_cast<char>(key)));
}

template <bool Keyed>
X512 __attribute__((noinline)) void mirror_one_row(const uint8_t* src, uint8_t* dst, uint32_t count,
                                                   uint32_t key) {
    if (scale_overlaps(src, dst, count, -65536)) {
        wide_row<Keyed>(src, dst, count, 0, -1, key);
        return;
    }
    mirror_row<Keyed>(src, dst, count, _mm512_set1_epi8(static_cast<char>(key)));
}

// One-row calls of up to one block at any step but 1 whose reads span at
// most 128 bytes: one two-source byte permute of the window that starts at
// the row's lowest read. The permute and the load and store masks depend on
// the step and count alone, so the last ones made are kept per thread and a
// zoom's rows after its first take one test of them.
struct ShortGather {
    int64_t key = INT64_MIN;  // short_key of the step and count; none yet
    int64_t base = 0;         // the window's first byte, from the row's first
    // The row's bytes meet its reads exactly when (dst - src) - meet_first,
    // as an unsigned number, is below meet_span.
    int64_t meet_first = 0;
    uint64_t meet_span = 0;
    __mmask64 lo = 0, hi = 0;  // the window's bytes read in each half
    __mmask64 out = 0;         // the row's bytes
    alignas(64) uint8_t index[BLOCK] = {};
};
constinit thread_local ShortGather short_gather;

// Unique for counts 1..64 (never INT64_MIN, which is 0 modulo 128).
inline int64_t short_key(uint32_t step_frac, int32_t step_int, uint32_t count) {
    return static_cast<int64_t>(step_int) * (int64_t{1} << 23) + ((step_frac & 0xFFFF) << 7) +
           count;
}
// Whether the row's bytes miss its reads, src + base .. src + end - 1.
inline bool reads_apart(const uint8_t* src, const uint8_t* dst, uint32_t count, int64_t base,
                        int64_t end) {
    return dst + count <= src + base || src + end <= dst;
}

template <bool Keyed>
X512 inline __attribute__((always_inline)) void short_gather_row(const ShortGather& g, __m512i ix,
                                                                 const uint8_t* src, uint8_t* dst,
                                                                 uint32_t key) {
    const uint8_t* w = src + g.base;
    const __m512i a = _mm512_maskz_loadu_epi8(g.lo, w);
    const __m512i b = _mm512_maskz_loadu_epi8(g.hi, w + BLOCK);
    put<Keyed>(dst, _mm512_permutex2var_epi8(a, ix, b), g.out,
               _mm512_set1_epi8(static_cast<char>(key)));
}

// The permute of a row of up to one block: byte j is source byte
// floor(j * step / 65536) - base, which is j * step_int plus the high half
// of j * step_frac, in 16-bit lanes. Made in registers, as a zoom with a
// new step every frame makes one for its first row; bytes past the row's
// (whose 16-bit products may wrap) are never stored.
X512 inline __m512i short_index(uint32_t step_frac, int32_t step_int, int64_t base) {
    const __m512i low_j =
        _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                         12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i high_j = _mm512_add_epi16(low_j, _mm512_set1_epi16(32));
    const __m512i even = _mm512_set_epi16(
        0x7E7C, 0x7A78, 0x7674, 0x7270, 0x6E6C, 0x6A68, 0x6664, 0x6260, 0x5E5C, 0x5A58, 0x5654,
        0x5250, 0x4E4C, 0x4A48, 0x4644, 0x4240, 0x3E3C, 0x3A38, 0x3634, 0x3230, 0x2E2C, 0x2A28,
        0x2624, 0x2220, 0x1E1C, 0x1A18, 0x1614, 0x1210, 0x0E0C, 0x0A08, 0x0604, 0x0200);
    const __m512i frac = _mm512_set1_epi16(static_cast<short>(step_frac));
    const __m512i whole = _mm512_set1_epi16(static_cast<short>(step_int));
    const __m512i from = _mm512_set1_epi16(static_cast<short>(-base));
    auto half = [&](__m512i j) X512 {
        return _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(j, whole), from),
                                _mm512_mulhi_epu16(j, frac));
    };
    return _mm512_permutex2var_epi8(half(low_j), even, half(high_j));
}

// A row of up to one block with a new step or count (not step 1): its
// permute and masks made when its reads span at most 128 bytes and miss the
// row, or the 32-byte forms.
template <bool Keyed>
X512 ENTRY __attribute__((noinline)) void short_gather_new(const uint8_t* src, uint8_t* dst,
                                                           uint32_t count, uint32_t step_frac,
                                                           int32_t step_int, uint32_t key) {
    const int64_t step = scale_step(step_frac, step_int);
    const int64_t last = static_cast<int64_t>(count - 1) * step >> 16;  // floor
    const int64_t base = last < 0 ? last : 0, end = (last > 0 ? last : 0) + 1;
    if (end - base <= 2 * static_cast<int64_t>(BLOCK) && reads_apart(src, dst, count, base, end)) {
        ShortGather& g = short_gather;
        const auto reads = static_cast<size_t>(end - base);
        const __m512i ix = short_index(step_frac, step_int, base);
        _mm512_store_si512(g.index, ix);
        g.key = short_key(step_frac, step_int, count);
        g.base = base;
        g.meet_first = base - static_cast<int64_t>(count - 1);
        g.meet_span = static_cast<uint64_t>(end - base) + count - 1;
        g.lo = low_bytes(reads);
        g.hi = low_bytes(reads > BLOCK ? reads - BLOCK : 0);
        g.out = low_bytes(count);
        short_gather_row<Keyed>(g, ix, src, dst, key);
        return;
    }
    wide_row<Keyed>(src, dst, count, step_frac, step_int, key);
}

// A row of up to one block through the last short gather made, when it was
// made for this step and count and the row misses its reads. False, with
// nothing done, for the others.
template <bool Keyed>
X512 inline __attribute__((always_inline)) bool short_kept(const uint8_t* src, uint8_t* dst,
                                                           uint32_t count, uint32_t step_frac,
                                                           int32_t step_int, uint32_t key) {
    const ShortGather& g = short_gather;
    // One branch for both tests.
    const uint64_t other = static_cast<uint64_t>(g.key ^ short_key(step_frac, step_int, count));
    const bool meets = static_cast<uint64_t>(dst - src - g.meet_first) < g.meet_span;
    if ((other | static_cast<uint64_t>(meets)) != 0) return false;
    short_gather_row<Keyed>(g, _mm512_load_si512(g.index), src, dst, key);
    return true;
}

// One-row calls of more than one block at steps up to 2 either way but 1,
// 1/2 and -1 keep their plan for the rows of a zoom after its first, where
// a row reaches it with one load. Every further load a row made before its
// blocks (a kept record's fields, even one never used) measured about 4
// cycles a row here, and a window address waiting on a load twice that. So
// the plan is a plain global, its permutes addressed from the instruction,
// and a row's test is one compare with a per-thread key; the windows are
// worked out from the step and count. One thread owns the global, the first
// to copy such a row, and only it reads or writes it; on the others the key
// never matches and their rows take the 32-byte forms.
constinit std::atomic<bool> one_row_taken{false};
constinit thread_local bool one_row_mine = false;

// Whether this thread owns one_row_plan, claiming it if nobody has.
inline bool owns_one_row() {
    if (!one_row_mine && !one_row_taken.load(std::memory_order_relaxed) &&
        !one_row_taken.exchange(true))
        one_row_mine = true;
    return one_row_mine;
}

// one_row_key is one_row_key_of the step and count of one_row_plan, plus
// its form (FORM_TWO_HALVES, FORM_WHOLE), on the owner thread; NO_ROW_KEY
// before and on every other thread.
constinit ScalePlan64 one_row_plan{};
constexpr int64_t FORM_TWO_HALVES = 1, FORM_WHOLE = 2, FORMS = 3;
constexpr int64_t NO_ROW_KEY = -1;
constinit thread_local int64_t one_row_key = NO_ROW_KEY;

// Unique for steps up to 2 either way and counts 1..4096, and never
// NO_ROW_KEY (its form bits are 0).
inline int64_t one_row_key_of(int64_t step, uint32_t count) {
    return step * (int64_t{1} << 16) + (static_cast<int64_t>(count) << 2);
}

// Whether a one-row call of count > 64 bytes at this step takes one_row_plan.
inline bool one_row_planned(int64_t step) {
    return step >= -2 * 65536 && step <= 2 * 65536 && step != 65536 && step != 32768 &&
           step != -65536;
}

// A row through one_row_plan in one form; out of line, one per form, so
// that each keeps to the registers and needs no stack frame of its own
// (with one, the rows ran about a third slower).
template <bool Keyed, bool TwoHalves, bool Whole>
X512 __attribute__((noinline)) void one_row_gather(const uint8_t* src, uint8_t* dst, uint32_t count,
                                                   int64_t step, uint32_t key) {
    const __m512i keys = _mm512_set1_epi8(static_cast<char>(key));
    if (Whole)
        gather_whole<Keyed, TwoHalves>(one_row_plan.index[0], step, count, src, dst, keys);
    else
        gather_masked<Keyed, TwoHalves>(one_row_plan.index[0], step, count, src, dst, keys);
}

template <bool Keyed>
X512 inline __attribute__((always_inline)) void one_row_form(int64_t form, const uint8_t* src,
                                                             uint8_t* dst, uint32_t count,
                                                             int64_t step, uint32_t key) {
    if (form == (FORM_TWO_HALVES | FORM_WHOLE))
        one_row_gather<Keyed, true, true>(src, dst, count, step, key);
    else if (form == FORM_WHOLE)
        one_row_gather<Keyed, false, true>(src, dst, count, step, key);
    else if (form == FORM_TWO_HALVES)
        one_row_gather<Keyed, true, false>(src, dst, count, step, key);
    else
        one_row_gather<Keyed, false, false>(src, dst, count, step, key);
}

// A row the kept plan is not for: the plan made for it when this thread
// owns the plan and the row misses its reads, else the 32-byte forms.
template <bool Keyed>
X512 __attribute__((noinline)) void one_row_new(const uint8_t* src, uint8_t* dst, uint32_t count,
                                                uint32_t step_frac, int32_t step_int,
                                                uint32_t key) {
    const int64_t step = scale_step(step_frac, step_int);
    if (count <= PLAN_MAX_COUNT && !scale_overlaps(src, dst, count, step) && owns_one_row()) {
        one_row_key = NO_ROW_KEY;
        if (scale_plan64_build(one_row_plan, step, count)) {
            const int64_t form = (one_row_plan.two_halves ? FORM_TWO_HALVES : 0) |
                                 (gathers_whole(one_row_plan) ? FORM_WHOLE : 0);
            one_row_key = one_row_key_of(step, count) | form;
            one_row_form<Keyed>(form, src, dst, count, step, key);
            return;
        }
    }
    wide_row<Keyed>(src, dst, count, step_frac, step_int, key);
}

// A row of more than one block at a step one_row_planned takes: through the
// kept plan when it is this row's and the row misses its reads.
template <bool Keyed>
X512 __attribute__((noinline)) void one_row(const uint8_t* src, uint8_t* dst, uint32_t count,
                                            uint32_t step_frac, int32_t step_int, uint32_t key) {
    const int64_t step = scale_step(step_frac, step_int);
    const int64_t kept = one_row_key;
    if ((kept & ~FORMS) == one_row_key_of(step, count) && !scale_overlaps(src, dst, count, step)) {
        one_row_form<Keyed>(kept & FORMS, src, dst, count, step, key);
        return;
    }
    one_row_new<Keyed>(src, dst, count, step_frac, step_int, key);
}

// Every row of a job through one row function, first row to last.
template <class Row>
X512 inline __attribute__((always_inline)) void each_row(const ScaleRows& job, Row row) {
    const uint8_t* const src = job.src;
    const int32_t* const src_rows = job.src_rows;
    const intptr_t src_pitch = job.src_pitch, dst_pitch = job.dst_pitch;
    uint8_t* dst = job.dst;
    for (uint32_t i = 0, rows = job.rows; i < rows; ++i, dst += dst_pitch)
        row(src + src_rows[i] * src_pitch, dst);
}

// Plain rows at the gathered steps from this length on; shorter ones are
// faster in 32-byte blocks, whose middle stores are aligned (keyed rows,
// which need not read their destination here, gather from 65 bytes on).
constexpr uint32_t GATHER_PLAIN_MIN = 512;

// The rows of a job none of whose rows meets any row's reads, where this
// form is the faster (measured against the 32-byte forms): keyed step 1
// beyond one block, keyed step -1, plain step -1 and step 1/2 up to one
// block, and the gathered steps beyond one block (plain rows from
// GATHER_PLAIN_MIN on). False, with nothing done, for the others.
template <bool Keyed>
X512 bool rows_apart(const ScaleRows& job, int64_t step, uint8_t key) {
    const uint32_t count = job.count;
    const __m512i keys = _mm512_set1_epi8(static_cast<char>(key));
    if (Keyed && step == 65536 && count > BLOCK) {
        each_row(job, [&](const uint8_t* s, uint8_t* d) X512 { keyed_copy(s, d, count, keys); });
    } else if (step == -65536 && (Keyed || count <= BLOCK)) {
        each_row(job,
                 [&](const uint8_t* s, uint8_t* d) X512 { mirror_row<Keyed>(s, d, count, keys); });
    } else if (step == 32768 && count <= BLOCK) {
        each_row(job, [&](const uint8_t* s, uint8_t* d)
                          X512 { double_block<Keyed>(s, d, count, keys); });
    } else if (step == 65536 || step == 32768 || step == -65536 || count <= BLOCK ||
               (!Keyed && count < GATHER_PLAIN_MIN)) {
        return false;
    } else {
        const ScalePlan64* plan = scale_plan64_find(step, count);
        if (!plan) return false;
        const bool whole = gathers_whole(*plan);
        const uint8_t* const index = plan->index[0];
        auto rows = [&]<bool TwoHalves>() X512 {
            if (whole)
                each_row(job, [&](const uint8_t* s, uint8_t* d) X512 {
                    gather_whole<Keyed, TwoHalves>(index, step, count, s, d, keys);
                });
            else
                each_row(job, [&](const uint8_t* s, uint8_t* d) X512 {
                    gather_masked<Keyed, TwoHalves>(index, step, count, s, d, keys);
                });
        };
        if (plan->two_halves)
            rows.template operator()<true>();
        else
            rows.template operator()<false>();
    }
    return true;
}

}  // namespace

bool scale_row_x512_available() {
    return scale_row_level() >= SCALE_X512;
}

X512 ENTRY void scale_row_x512(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                               int32_t step_int) {
    if (count == 0) return;
    const uint32_t frac = step_frac & 0xFFFF;
    if (frac == 0 && step_int == 1) {
        // Plain copies first (a byte-masked store across a cache line costs
        // more than two overlapping plain ones).
        if (copy_meets(src, dst, count))
            scale_row_wide(src, dst, count, step_frac, step_int);
        else if (count == BLOCK)
            _mm512_storeu_si512(dst, _mm512_loadu_si512(src));
        else
            copy_bytes32(dst, src, count);
        return;
    }
    if (count <= BLOCK) {
        if (!short_kept<false>(src, dst, count, frac, step_int, 0))
            short_gather_new<false>(src, dst, count, frac, step_int, 0);
        return;
    }
    if (frac == 0 && step_int == -1)
        mirror_one_row<false>(src, dst, count, 0);
    else if (one_row_planned(scale_step(frac, step_int)))
        one_row<false>(src, dst, count, frac, step_int, 0);
    else
        scale_row_wide(src, dst, count, step_frac, step_int);
}

X512 ENTRY void scale_row_keyed_x512(const uint8_t* src, uint8_t* dst, uint32_t count,
                                     uint32_t step_frac, int32_t step_int, uint32_t key) {
    if (count == 0) return;
    const uint32_t frac = step_frac & 0xFFFF;
    if (frac == 0 && step_int == 1) {
        if (count <= BLOCK && !copy_meets(src, dst, count)) {
            const __mmask64 m = low_bytes(count);
            put<true>(dst, _mm512_maskz_loadu_epi8(m, src), m,
                      _mm512_set1_epi8(static_cast<char>(key)));
            return;
        }
        keyed_copy_row(src, dst, count, key);
        return;
    }
    if (count <= BLOCK) {
        if (!short_kept<true>(src, dst, count, frac, step_int, key))
            short_gather_new<true>(src, dst, count, frac, step_int, key);
        return;
    }
    if (frac == 0 && step_int == -1)
        mirror_one_row<true>(src, dst, count, key);
    else if (one_row_planned(scale_step(frac, step_int)))
        one_row<true>(src, dst, count, frac, step_int, key);
    else
        scale_row_keyed_wide(src, dst, count, step_frac, step_int, key);
}

X512 void scale_rows_x512(const ScaleRows& job) {
    const int64_t step = scale_step(job.step_frac, job.step_int);
    if (scale_rows_apart(job, step)) {
        if (!rows_apart<false>(job, step, 0)) scale_rows_wide(job);
        return;
    }
    for (uint32_t i = 0; i < job.rows; ++i)
        scale_row_x512(scale_rows_src(job, i), scale_rows_dst(job, i), job.count, job.step_frac,
                       job.step_int);
}

X512 void scale_rows_keyed_x512(const ScaleRows& job, uint32_t key) {
    const int64_t step = scale_step(job.step_frac, job.step_int);
    if (scale_rows_apart(job, step)) {
        if (!rows_apart<true>(job, step, static_cast<uint8_t>(key)))
            scale_rows_keyed_wide(job, key);
        return;
    }
    for (uint32_t i = 0; i < job.rows; ++i)
        scale_row_keyed_x512(scale_rows_src(job, i), scale_rows_dst(job, i), job.count,
                             job.step_frac, job.step_int, key);
}

#else

bool scale_row_x512_available() {
    return false;
}
void scale_row_x512(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                    int32_t step_int) {
    scale_row_wide(src, dst, count, step_frac, step_int);
}
void scale_row_keyed_x512(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                          int32_t step_int, uint32_t key) {
    scale_row_keyed_wide(src, dst, count, step_frac, step_int, key);
}
void scale_rows_x512(const ScaleRows& job) {
    scale_rows_wide(job);
}
void scale_rows_keyed_x512(const ScaleRows& job, uint32_t key) {
    scale_rows_keyed_wide(job, key);
}

#endif
