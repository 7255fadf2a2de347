// Stepped row copies in 32-byte AVX2 blocks: plain and keyed copies at step
// 1, the doubled (step 1/2) and mirrored (step -1) copies, and every other
// step of up to 31/15 bytes either way through a cached gather plan. A row
// whose destination meets the bytes it reads takes the per-byte loop.
// Whole rows of a block or more are done in blocks, the last one ending at
// the row's end and overlapping the one before; doing a byte twice gives
// the same result because the source is not written. A job of many rows
// (scale_rows) settles the form, the plan and the overlap test once, and
// gathers four rows at a time block by block when no row can see another's
// writes.
#include "picture/row_bytes.h"
#include "picture/scale_plan.h"
#include "picture/scale_row.h"

#if defined(__x86_64__)
#include <immintrin.h>

// Loops on 32-byte boundaries: the one-load block loops run about a third
// slower when a loop turn straddles two fetch blocks.
#if defined(__clang__)
#define WIDE __attribute__((target("avx2")))
#else
#define WIDE __attribute__((target("avx2"), optimize("align-loops=32")))
#endif

namespace {

WIDE inline __m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
WIDE inline __m256i load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// Two 16-byte loads, lo into the first lane and hi into the second.
WIDE inline __m256i load_lanes(const uint8_t* lo, const uint8_t* hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load16(lo)), load16(hi), 1);
}

// Whether dst .. dst + count - 1 misses the source bytes lo .. hi.
WIDE inline bool apart(const uint8_t* lo, const uint8_t* hi, const uint8_t* dst, uint32_t count) {
    return hi < dst || dst + count <= lo;
}

// v where it is not the key, else old.
WIDE inline __m256i keep_keys(__m256i v, __m256i old, __m256i keys) {
    return _mm256_blendv_epi8(v, old, _mm256_cmpeq_epi8(v, keys));
}
WIDE inline __m128i keep_keys(__m128i v, __m128i old, __m256i keys) {
    return _mm_blendv_epi8(v, old, _mm_cmpeq_epi8(v, _mm256_castsi256_si128(keys)));
}
WIDE inline void store32(uint8_t* d, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
}
WIDE inline void store16(uint8_t* d, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
}

// Stores v at d; the keyed form keeps d's old bytes where v is the key.
template <bool Keyed>
WIDE inline void put32(uint8_t* d, __m256i v, __m256i keys) {
    if (Keyed) v = keep_keys(v, load32(d), keys);
    store32(d, v);
}

// Keyed rows from this length on load the destination under overlapping
// blocks first (below it the extra ordering costs more than the stalls it
// avoids).
constexpr uint32_t PRELOAD_MIN = 256;

template <bool Keyed>
WIDE inline void put16(uint8_t* d, __m128i v, __m256i keys) {
    if (Keyed) v = keep_keys(v, load16(d), keys);
    store16(d, v);
}

// The 32-byte blocks of a row of count >= 32 bytes, block(j, at) giving
// the bytes for dst + at: block 0 at 0, block j (32, 64, ... below end) at
// j - shift, which stores them aligned when dst is shift bytes past a
// 32-byte boundary, and block `end` at count - 32. Blocks may overlap the
// one before (the second and the last); doing a byte twice gives the same
// result. Keyed rows of PRELOAD_MIN bytes or more load the destination of
// those two before any store: a load of bytes that a pending store only
// partly covers waits until that store has reached the cache.
template <bool Keyed, class Block>
WIDE inline __attribute__((always_inline)) void put_blocks(uint8_t* dst, uint32_t count,
                                                           size_t shift, size_t end, Block block,
                                                           __m256i keys) {
    uint8_t* const last = dst + count - PLAN_BLOCK;
    if (!Keyed || count < PRELOAD_MIN) {
        if (end != 0) {
            put32<Keyed>(dst, block(0, 0), keys);
            for (size_t j = PLAN_BLOCK; j < end; j += PLAN_BLOCK)
                put32<Keyed>(dst + (j - shift), block(j, j - shift), keys);
        }
        put32<Keyed>(last, block(end, count - PLAN_BLOCK), keys);
        return;
    }
    const __m256i last_old = load32(last);
    if (end != 0) {
        const __m256i v0 = block(0, 0), old0 = load32(dst);
        if (end > PLAN_BLOCK) {
            uint8_t* const second = dst + (PLAN_BLOCK - shift);
            const __m256i v1 = block(PLAN_BLOCK, PLAN_BLOCK - shift), old1 = load32(second);
            store32(dst, keep_keys(v0, old0, keys));
            store32(second, keep_keys(v1, old1, keys));
            for (size_t j = 2 * PLAN_BLOCK; j < end; j += PLAN_BLOCK)
                put32<true>(dst + (j - shift), block(j, j - shift), keys);
        } else {
            store32(dst, keep_keys(v0, old0, keys));
        }
    }
    store32(last, keep_keys(block(end, count - PLAN_BLOCK), last_old, keys));
}

// The last block index of put_blocks for a row of count >= 32 bytes.
inline size_t blocks_end(uint32_t count, uint32_t shift) {
    return static_cast<size_t>(scale_plan_blocks(count, shift) - 1) * PLAN_BLOCK;
}

// The shift that stores the middle blocks of a long step-1 or mirrored row
// aligned (see put_blocks).
inline uint32_t copy_shift(const uint8_t* dst) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dst) & 31);
}

// The copy_shift of a job's rows: worked out once when all destination
// rows share their alignment, else per row.
struct RowShift {
    bool each_row;
    uint32_t shift;
    uint32_t at(const uint8_t* dst) const { return each_row ? copy_shift(dst) : shift; }
};
inline RowShift rows_shift(const ScaleRows& job) {
    if (job.dst_pitch % PLAN_BLOCK != 0) return {true, 0};
    return {false, copy_shift(job.dst)};
}

// 32 destination bytes of a doubled row from dst offset at (even): source
// bytes at / 2 .. at / 2 + 15, each twice.
WIDE inline __m256i doubled32(const uint8_t* src, size_t at) {
    const __m256i twice = _mm256_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9,
                                           9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
    return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(load16(src + at / 2)), twice);
}

// Each 16-byte lane's bytes in reverse order.
WIDE inline __m256i lane_reverse() {
    return _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                            11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

// dst[k .. k + 31] of a mirrored row, src[-k] .. src[-k - 31]: each lane
// reversed, then the lanes swapped.
WIDE inline __m256i mirrored32(const uint8_t* src, size_t k) {
    const __m256i v = _mm256_shuffle_epi8(load32(src - k - 31), lane_reverse());
    return _mm256_permute4x64_epi64(v, 0x4E);
}

// Step 1, rows of 16 bytes or more.
template <bool Keyed>
WIDE void copy_blocks(const uint8_t* src, uint8_t* dst, uint32_t count, __m256i keys) {
    if (count < 32) {
        put16<Keyed>(dst, load16(src), keys);
        put16<Keyed>(dst + count - 16, load16(src + count - 16), keys);
        return;
    }
    for (uint32_t k = 0; k < count - 32; k += 32) put32<Keyed>(dst + k, load32(src + k), keys);
    put32<Keyed>(dst + count - 32, load32(src + count - 32), keys);
}

// Step 1/2: every source byte twice. Blocks start at even positions only;
// an odd count's last byte is done on its own. The keyed form takes rows of
// 32 bytes or more.
template <bool Keyed>
WIDE void double_blocks(const uint8_t* src, uint8_t* dst, uint32_t count, __m256i keys) {
    const uint32_t even = count & ~1u;
    uint32_t k = 0;
    if (Keyed || even >= 32) {
        auto block = [&](uint32_t at) WIDE { put32<Keyed>(dst + at, doubled32(src, at), keys); };
        for (; k < even - 32; k += 32) block(k);
        block(even - 32);
        if (Keyed) {
            const uint8_t last = src[(count - 1) / 2];
            if (count & 1 && last != static_cast<uint8_t>(_mm256_extract_epi8(keys, 0)))
                dst[count - 1] = last;
            return;
        }
    } else if (even >= 16) {
        auto block = [&](uint32_t at) WIDE {
            __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + at / 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), _mm_unpacklo_epi8(v, v));
        };
        block(0);
        block(even - 16);
    } else {
        for (; k < even; ++k) dst[k] = src[k / 2];
    }
    if (count & 1) dst[count - 1] = src[(count - 1) / 2];
}

// Step -1: backwards from src. The keyed form takes rows of 32 bytes or more.
template <bool Keyed>
WIDE void mirror_blocks(const uint8_t* src, uint8_t* dst, uint32_t count, __m256i keys) {
    if (Keyed || count >= 32) {
        auto block = [&](uint32_t k) WIDE { put32<Keyed>(dst + k, mirrored32(src, k), keys); };
        uint32_t k = 0;
        for (; k < count - 32; k += 32) block(k);
        block(count - 32);
    } else if (count >= 16) {
        const __m128i rev = _mm256_castsi256_si128(lane_reverse());
        auto block = [&](uint32_t k) WIDE {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                             _mm_shuffle_epi8(load16(src - k - 15), rev));
        };
        block(0);
        block(count - 16);
    } else {
        for (uint32_t k = 0; k < count; ++k) dst[k] = src[-static_cast<intptr_t>(k)];
    }
}

// The same copies for rows of PRELOAD_MIN bytes or more: the middle blocks
// of steps 1 and -1 stored at dst + 32 b - shift, the keyed forms with the
// destination under overlapping blocks loaded first (see put_blocks).
template <bool Keyed>
WIDE inline __attribute__((always_inline)) void copy_blocks_long(const uint8_t* src, uint8_t* dst,
                                                                 uint32_t count, uint32_t shift,
                                                                 __m256i keys) {
    put_blocks<Keyed>(
        dst, count, shift, blocks_end(count, shift),
        [&](size_t, size_t at) WIDE { return load32(src + at); }, keys);
}

template <bool Keyed>
WIDE inline __attribute__((always_inline)) void double_blocks_long(const uint8_t* src, uint8_t* dst,
                                                                   uint32_t count, __m256i keys) {
    const uint32_t even = count & ~1u;
    // Blocks at multiples of 32, so that the 16-byte source loads keep the
    // source's alignment (loads across a cache line cost more here than
    // stores across one).
    put_blocks<Keyed>(
        dst, even, 0, blocks_end(even, 0),
        [&](size_t, size_t at) WIDE { return doubled32(src, at); }, keys);
    if (count & 1) {
        const uint8_t last = src[(count - 1) / 2];
        if (!Keyed || last != static_cast<uint8_t>(_mm256_extract_epi8(keys, 0)))
            dst[count - 1] = last;
    }
}

template <bool Keyed>
WIDE inline __attribute__((always_inline)) void mirror_blocks_long(const uint8_t* src, uint8_t* dst,
                                                                   uint32_t count, uint32_t shift,
                                                                   __m256i keys) {
    put_blocks<Keyed>(
        dst, count, shift, blocks_end(count, shift),
        [&](size_t, size_t k) WIDE { return mirrored32(src, k); }, keys);
}

// One lane of 16 destination bytes from its window.
WIDE inline __m128i gather_lane(const uint8_t* control, const uint8_t* w, bool wide) {
    const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(control));
    __m128i v = _mm_shuffle_epi8(load16(w), c);
    if (wide)
        v = _mm_or_si128(v,
                         _mm_shuffle_epi8(load16(w + 16), _mm_xor_si128(c, _mm_set1_epi8(-128))));
    return v;
}

// One block of 32 destination bytes. 32-byte windows take two shuffles, one
// per half; paired windows come from two loads 16 bytes apart, where each
// lane already holds the right half.
template <ScalePlanKind Kind>
WIDE inline __attribute__((always_inline)) __m256i gather_block(const ScalePlanBlock& blk,
                                                                const uint8_t* src) {
    __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(blk.control));
    // One load of the control for both shuffles (the compiler would
    // otherwise fold it into each; loads are what this loop is short of).
    if (Kind != PLAN_NARROW) asm("" : "+x"(c));
    const __m256i flip = _mm256_set1_epi8(-128);
    const uint8_t* w0 = src + blk.base[0];
    if (Kind == PLAN_PAIRED)
        return _mm256_or_si256(_mm256_shuffle_epi8(load32(w0), c),
                               _mm256_shuffle_epi8(load32(w0 + 16), _mm256_xor_si256(c, flip)));
    if (Kind == PLAN_WIDE) {
        // Both 32-byte windows, regrouped into their first and second halves.
        const __m256i a = load32(w0), b = load32(src + blk.base[1]);
        return _mm256_or_si256(
            _mm256_shuffle_epi8(_mm256_permute2x128_si256(a, b, 0x20), c),
            _mm256_shuffle_epi8(_mm256_permute2x128_si256(a, b, 0x31), _mm256_xor_si256(c, flip)));
    }
    return _mm256_shuffle_epi8(load_lanes(w0, src + blk.base[1]), c);
}

// The plan's blocks: the first at the row's start, the middle ones at
// 32 b - shift, the last ending at the row's end. One counter for the
// middle ones: the destination moves 32 bytes a block and the plan 64.
template <bool Keyed, ScalePlanKind Kind>
WIDE inline __attribute__((always_inline)) void gather_blocks(const ScalePlan& plan,
                                                              const uint8_t* src, uint8_t* dst,
                                                              uint32_t count, __m256i keys) {
    // The plan's fields in locals: the stores through dst could alias them.
    const uint8_t* const blocks = reinterpret_cast<const uint8_t*>(plan.block);
    const size_t end = static_cast<size_t>(plan.blocks - 1) * PLAN_BLOCK;
    const size_t shift = plan.shift;
    static_assert(sizeof(ScalePlanBlock) == 2 * PLAN_BLOCK);
    auto at = [&](size_t j) -> const ScalePlanBlock& {
        return *reinterpret_cast<const ScalePlanBlock*>(blocks + 2 * j);
    };
    put_blocks<Keyed>(
        dst, count, shift, end,
        [&](size_t j, size_t) WIDE
        __attribute__((always_inline)) { return gather_block<Kind>(at(j), src); },
        keys);
}

// A row of the plan given, which does not meet its own reads.
template <bool Keyed>
WIDE inline __attribute__((always_inline)) void gather(const ScalePlan& plan, const uint8_t* src,
                                                       uint8_t* dst, uint32_t count, __m256i keys) {
    const ScalePlanKind kind = plan.kind;
    if (kind == PLAN_PAIRED) {
        gather_blocks<Keyed, PLAN_PAIRED>(plan, src, dst, count, keys);
    } else if (plan.blocks == 0) {
        // 16 to 31 bytes: a lane at each end.
        const ScalePlanBlock& blk = plan.block[0];
        const bool wide = kind != PLAN_NARROW;
        const __m128i a = gather_lane(blk.control, src + blk.base[0], wide);
        const __m128i b = gather_lane(blk.control + PLAN_LANE, src + blk.base[1], wide);
        put16<Keyed>(dst, a, keys);
        put16<Keyed>(dst + count - PLAN_LANE, b, keys);
    } else if (kind == PLAN_NARROW) {
        gather_blocks<Keyed, PLAN_NARROW>(plan, src, dst, count, keys);
    } else {
        gather_blocks<Keyed, PLAN_WIDE>(plan, src, dst, count, keys);
    }
}

// A row whose plan is not the last one used: find or build it, or copy byte
// by byte when there is none or the row writes bytes it reads. Steps 1, 1/2
// and -1 get here only when they overlap and take no plan, so the last plan
// is never theirs.
template <bool Keyed>
__attribute__((noinline)) WIDE void scale_planned_slow(const uint8_t* src, uint8_t* dst,
                                                       uint32_t count, int64_t step, uint8_t key) {
    if (step != 65536 && step != 32768 && step != -65536) {
        const ScalePlan* plan = scale_plan_find(step, count, scale_plan_shift(dst, count));
        if (plan && !scale_plan_meets(*plan, src, dst)) {
            gather<Keyed>(*plan, src, dst, count, _mm256_set1_epi8(static_cast<char>(key)));
            return;
        }
    }
    scale_generic<Keyed>(src, dst, count, step, key);
}

// Rows of the plan used last (all rows of one zoom after its first) go
// straight to the gather: one compare each of step, count and shift, one of
// the destination's distance from the source. Rows that write what they
// read go on to the per-byte loop through the slow path.
template <bool Keyed>
WIDE inline __attribute__((always_inline)) bool last_plan_row(const uint8_t* src, uint8_t* dst,
                                                              uint32_t count, int64_t step,
                                                              uint8_t key) {
    const ScalePlan* plan = scale_plan_last;
    if (plan->step != step || plan->count != count || plan->shift != scale_plan_shift(dst, count) ||
        scale_plan_meets(*plan, src, dst))
        return false;
    gather<Keyed>(*plan, src, dst, count, _mm256_set1_epi8(static_cast<char>(key)));
    return true;
}

// One block of 32 destination bytes from a window pair whose control (and
// its flipped form) is already in registers: the form of gather_block used
// by several rows at once.
template <ScalePlanKind Kind>
WIDE inline __attribute__((always_inline)) __m256i gather_held(__m256i c, __m256i cf, int32_t b0,
                                                               int32_t b1, const uint8_t* src) {
    const uint8_t* w0 = src + b0;
    if (Kind == PLAN_PAIRED)
        return _mm256_or_si256(_mm256_shuffle_epi8(load32(w0), c),
                               _mm256_shuffle_epi8(load32(w0 + 16), cf));
    if (Kind == PLAN_WIDE) {
        // Each window loaded once into a register (the compiler would
        // otherwise fold the load into both lane permutes).
        __m256i a = load32(w0), b = load32(src + b1);
        asm("" : "+x"(a), "+x"(b));
        return _mm256_or_si256(_mm256_shuffle_epi8(_mm256_permute2x128_si256(a, b, 0x20), c),
                               _mm256_shuffle_epi8(_mm256_permute2x128_si256(a, b, 0x31), cf));
    }
    return _mm256_shuffle_epi8(load_lanes(w0, src + b1), c);
}

// R rows of one plan block by block: each block's control and window
// offsets are loaded once for all R rows. Only for rows whose writes meet
// no row's reads nor each other, where the order between rows is free.
template <bool Keyed, ScalePlanKind Kind, uint32_t R>
WIDE inline __attribute__((always_inline)) void gather_group(const ScalePlan& plan,
                                                             const uint8_t* const* src,
                                                             uint8_t* const* dst, uint32_t count,
                                                             __m256i keys) {
    const uint8_t* const blocks = reinterpret_cast<const uint8_t*>(plan.block);
    const size_t end = static_cast<size_t>(plan.blocks - 1) * PLAN_BLOCK;
    const size_t shift = plan.shift;
    const __m256i flip = _mm256_set1_epi8(-128);
    auto block = [&](size_t j, size_t at) WIDE __attribute__((always_inline)) {
        const ScalePlanBlock& blk = *reinterpret_cast<const ScalePlanBlock*>(blocks + 2 * j);
        const __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(blk.control));
        const __m256i cf = _mm256_xor_si256(c, flip);
        const int32_t b0 = blk.base[0], b1 = blk.base[1];
        for (uint32_t r = 0; r < R; ++r) {
            put32<Keyed>(dst[r] + at, gather_held<Kind>(c, cf, b0, b1, src[r]), keys);
        }
    };
    if (end != 0) {
        block(0, 0);
        for (size_t j = PLAN_BLOCK; j < end; j += PLAN_BLOCK) block(j, j - shift);
    }
    block(end, count - PLAN_BLOCK);
}

// The rows of a job with a plan of 32-byte blocks, GROUP rows at a time
// where the destination rows do not meet each other.
constexpr uint32_t GROUP = 4;

template <bool Keyed, ScalePlanKind Kind>
WIDE void gather_rows(const ScaleRows& job, const ScalePlan& plan, __m256i keys) {
    const uint32_t count = job.count, rows = job.rows;
    const intptr_t dst_pitch = job.dst_pitch;
    uint32_t i = 0;
    if (static_cast<uint64_t>(dst_pitch < 0 ? -dst_pitch : dst_pitch) >= count) {
        for (; i + GROUP <= rows; i += GROUP) {
            const uint8_t* s[GROUP];
            uint8_t* d[GROUP];
            for (uint32_t r = 0; r < GROUP; ++r) {
                s[r] = scale_rows_src(job, i + r);
                d[r] = scale_rows_dst(job, i + r);
            }
            gather_group<Keyed, Kind, GROUP>(plan, s, d, count, keys);
        }
    }
    for (; i < rows; ++i)
        gather_blocks<Keyed, Kind>(plan, scale_rows_src(job, i), scale_rows_dst(job, i), count,
                                   keys);
}

// Every row of a job through one row function, first row to last.
template <class Row>
WIDE inline __attribute__((always_inline)) void each_row(const ScaleRows& job, Row row) {
    const uint8_t* const src = job.src;
    const int32_t* const src_rows = job.src_rows;
    const intptr_t src_pitch = job.src_pitch, dst_pitch = job.dst_pitch;
    uint8_t* dst = job.dst;
    for (uint32_t i = 0, rows = job.rows; i < rows; ++i, dst += dst_pitch)
        row(src + src_rows[i] * src_pitch, dst);
}

// The rows of a job none of whose rows meets any row's reads: the step's
// form and plan are chosen once, and every row takes them.
template <bool Keyed>
WIDE void rows_apart(const ScaleRows& job, int64_t step, uint8_t key) {
    const uint32_t count = job.count;
    const __m256i keys = _mm256_set1_epi8(static_cast<char>(key));
    const RowShift shifts = rows_shift(job);
    const bool long_rows = count >= PRELOAD_MIN;
    if (step == 65536 && Keyed && long_rows) {
        each_row(job, [&](const uint8_t* s, uint8_t* d)
                          WIDE { copy_blocks_long<true>(s, d, count, shifts.at(d), keys); });
        return;
    }
    if (step == 65536 && Keyed && count >= 16) {
        each_row(job,
                 [&](const uint8_t* s, uint8_t* d) WIDE { copy_blocks<true>(s, d, count, keys); });
        return;
    }
    if (step == 65536 && !Keyed) {
        each_row(job, [&](const uint8_t* s, uint8_t* d) WIDE { copy_bytes32(d, s, count); });
        return;
    }
    if (step == 32768 && Keyed && long_rows) {
        each_row(job, [&](const uint8_t* s, uint8_t* d)
                          WIDE { double_blocks_long<true>(s, d, count, keys); });
        return;
    }
    if (step == 32768 && (!Keyed || count >= 32)) {
        each_row(job, [&](const uint8_t* s, uint8_t* d)
                          WIDE { double_blocks<Keyed>(s, d, count, keys); });
        return;
    }
    if (step == -65536 && long_rows) {
        each_row(job, [&](const uint8_t* s, uint8_t* d)
                          WIDE { mirror_blocks_long<Keyed>(s, d, count, shifts.at(d), keys); });
        return;
    }
    if (step == -65536 && (!Keyed || count >= 32)) {
        each_row(job, [&](const uint8_t* s, uint8_t* d)
                          WIDE { mirror_blocks<Keyed>(s, d, count, keys); });
        return;
    }
    // Destination rows a whole number of blocks apart share their alignment.
    const uint32_t shift = job.dst_pitch % PLAN_BLOCK == 0 ? scale_plan_shift(job.dst, count) : 0;
    const ScalePlan* plan = step == 65536 || step == 32768 || step == -65536
                                ? nullptr
                                : scale_plan_find(step, count, shift);
    if (!plan) {
        each_row(job, [&](const uint8_t* s, uint8_t* d)
                          WIDE { scale_generic<Keyed>(s, d, count, step, key); });
        return;
    }
    const ScalePlan& p = *plan;
    if (p.blocks == 0)
        each_row(job,
                 [&](const uint8_t* s, uint8_t* d) WIDE { gather<Keyed>(p, s, d, count, keys); });
    else if (p.kind == PLAN_PAIRED)
        gather_rows<Keyed, PLAN_PAIRED>(job, p, keys);
    else if (p.kind == PLAN_NARROW)
        gather_rows<Keyed, PLAN_NARROW>(job, p, keys);
    else
        gather_rows<Keyed, PLAN_WIDE>(job, p, keys);
}

// The one-row forms of the long-row copies, out of line so that the entry
// points stay as small as for the short rows (inlined, they made every
// one-row call slower).
template <bool Keyed>
__attribute__((noinline)) WIDE void copy_long_row(const uint8_t* src, uint8_t* dst, uint32_t count,
                                                  uint8_t key) {
    copy_blocks_long<Keyed>(src, dst, count, copy_shift(dst),
                            _mm256_set1_epi8(static_cast<char>(key)));
}
template <bool Keyed>
__attribute__((noinline)) WIDE void double_long_row(const uint8_t* src, uint8_t* dst,
                                                    uint32_t count, uint8_t key) {
    double_blocks_long<Keyed>(src, dst, count, _mm256_set1_epi8(static_cast<char>(key)));
}
template <bool Keyed>
__attribute__((noinline)) WIDE void mirror_long_row(const uint8_t* src, uint8_t* dst,
                                                    uint32_t count, uint8_t key) {
    mirror_blocks_long<Keyed>(src, dst, count, copy_shift(dst),
                              _mm256_set1_epi8(static_cast<char>(key)));
}

}  // namespace

bool scale_row_wide_available() {
    return scale_row_level() >= SCALE_WIDE;
}

WIDE void scale_row_wide(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                         int32_t step_int) {
    if (count == 0) return;
    const int64_t step = scale_step(step_frac, step_int);
    if (step == 65536) {
        if (apart(src, src + count - 1, dst, count)) {
            copy_bytes32(dst, src, count);
            return;
        }
    } else if (step == 32768) {
        if (apart(src, src + (count - 1) / 2, dst, count)) {
            double_blocks<false>(src, dst, count, _mm256_setzero_si256());
            return;
        }
    } else if (step == -65536) {
        if (apart(src - (count - 1), src, dst, count)) {
            if (count >= PRELOAD_MIN)
                mirror_long_row<false>(src, dst, count, 0);
            else
                mirror_blocks<false>(src, dst, count, _mm256_setzero_si256());
            return;
        }
    }
    if (last_plan_row<false>(src, dst, count, step, 0)) return;
    scale_planned_slow<false>(src, dst, count, step, 0);
}

WIDE void scale_row_keyed_wide(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                               int32_t step_int, uint32_t key) {
    if (count == 0) return;
    const int64_t step = scale_step(step_frac, step_int);
    const uint8_t k8 = static_cast<uint8_t>(key);
    const __m256i keys = _mm256_set1_epi8(static_cast<char>(k8));
    if (step == 65536) {
        if (count >= 16 && apart(src, src + count - 1, dst, count)) {
            if (count >= PRELOAD_MIN)
                copy_long_row<true>(src, dst, count, k8);
            else
                copy_blocks<true>(src, dst, count, keys);
            return;
        }
    } else if (step == 32768) {
        if (count >= 32 && apart(src, src + (count - 1) / 2, dst, count)) {
            if (count >= PRELOAD_MIN)
                double_long_row<true>(src, dst, count, k8);
            else
                double_blocks<true>(src, dst, count, keys);
            return;
        }
    } else if (step == -65536) {
        if (count >= 32 && apart(src - (count - 1), src, dst, count)) {
            if (count >= PRELOAD_MIN)
                mirror_long_row<true>(src, dst, count, k8);
            else
                mirror_blocks<true>(src, dst, count, keys);
            return;
        }
    }
    if (last_plan_row<true>(src, dst, count, step, k8)) return;
    scale_planned_slow<true>(src, dst, count, step, k8);
}

WIDE void scale_rows_wide(const ScaleRows& job) {
    const int64_t step = scale_step(job.step_frac, job.step_int);
    if (scale_rows_apart(job, step)) {
        rows_apart<false>(job, step, 0);
        return;
    }
    for (uint32_t i = 0; i < job.rows; ++i)
        scale_row_wide(scale_rows_src(job, i), scale_rows_dst(job, i), job.count, job.step_frac,
                       job.step_int);
}

WIDE void scale_rows_keyed_wide(const ScaleRows& job, uint32_t key) {
    const int64_t step = scale_step(job.step_frac, job.step_int);
    if (scale_rows_apart(job, step)) {
        rows_apart<true>(job, step, static_cast<uint8_t>(key));
        return;
    }
    for (uint32_t i = 0; i < job.rows; ++i)
        scale_row_keyed_wide(scale_rows_src(job, i), scale_rows_dst(job, i), job.count,
                             job.step_frac, job.step_int, key);
}

#else

bool scale_row_wide_available() {
    return false;
}
void scale_row_wide(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                    int32_t step_int) {
    scale_row_portable(src, dst, count, step_frac, step_int);
}
void scale_row_keyed_wide(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                          int32_t step_int, uint32_t key) {
    scale_row_keyed_portable(src, dst, count, step_frac, step_int, key);
}
void scale_rows_wide(const ScaleRows& job) {
    scale_rows_portable(job);
}
void scale_rows_keyed_wide(const ScaleRows& job, uint32_t key) {
    scale_rows_keyed_portable(job, key);
}

#endif
