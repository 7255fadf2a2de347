// The CG decoder's fast path (see cg_fast.h).
//
// One descriptor per (has, opcode). A pair is two pixels from one 16-bit
// frame load x, placed by ((x & ma) * mul) >> 8 (both bytes, swapped, one
// byte doubled, or one byte left or right), ORed with the position's value
// part from the chunk tables (K_PAIR). A nibble form with no nibble pending
// takes the operand's low half, so its value is tabled too and it is a
// plain pair; one with a nibble pending (K_PAIR_NIB) ORs in the value
// table's entry at tix + twice that nibble, found through the last position
// the walk passed with none pending.
// Loads from just behind dest take the whole pair written before, so that
// they never straddle two stores.
// With AVX-512 a second walk (run_wide) runs pairs and copies of 2 to 8
// pairs from 16 or more back (K_FAR) on one path: dest moves first by the
// descriptor's length, a masked 16-byte move ending at the new dest stores
// a copy's bytes but its last pair (none for a pair), and the pair part
// (for a copy its source's last pair) is stored on its own after it. A
// load from a masked store is not forwarded (about 10 cycles on the next
// pair), a 2-byte load from the pair store after it is. Which walk runs is
// chosen by timing both (see WalkChoice).
#include "picture/cg_fast.h"

#include <cstddef>
#include <cstring>

#include "picture/cg_copy.h"
#include "picture/cg_opcodes.h"
#include "picture/cg_pairs.h"

#if defined(__x86_64__)
#include <immintrin.h>
#include <x86intrin.h>
#define CG_FAST_X86 1
#endif

namespace {

enum : uint8_t {
    K_EXIT = 0,      // band end, end mark: the caller's handlers
    K_PAIR = 1,      // a pair with its value part tabled whole: pairs are the odd kinds
    K_FAR = 2,       // 2 to 8 pairs from 16 or more bytes back
    K_PAIR_NIB = 3,  // a pair whose operand is the pending nibble
    K_COPY = 4,      // 2 to 8 pairs from 2, 4 or 8 bytes back
    K_LONG = 8,      // a copy whose length is an operand (len holds the member)
    K_SKIP = 16,     // 0xF3: skip 2 * byte
    K_SKIPW = 32,    // 0xF4: skip word
};

using Entry = CgDesc;
static_assert(sizeof(Entry) == 16);

enum : uint16_t {
    VT_ZERO = 0,
    VT_LIT_L = 16,              // b
    VT_LIT_R = VT_LIT_L + 256,  // b << 8
    VT_LIT_2 = VT_LIT_R + 256,  // b * 0x101
    VT_EE = VT_LIT_2 + 256,     // A[lo] | A[hi] << 8, then EF, F0, F1
    VT_A_L = VT_EE + 4 * 256,   // A[n]
    VT_A_R = VT_A_L + 16,       // A[n] << 8
    VT_A_2 = VT_A_R + 16,       // A[n] * 0x101
    VT_B_L = VT_A_2 + 16,
    VT_B_R = VT_B_L + 16,
    VT_B_2 = VT_B_R + 16,
    VT_SIZE = VT_B_2 + 16,
};
static_assert(VT_SIZE == sizeof(CgValues::v) / sizeof(uint16_t));

constexpr int NO_PIXEL = 0x7FFF;

// From here on no instruction reads before the buffer's start (a short far
// copy's 16-byte move starts up to 14 bytes before its source).
constexpr int16_t EDGE = CG_COPY_DISTANCE[15] + 16;

// The frame part of a pair with frame pixels at offsets l and r (from the
// pair's dest; the load is from the dest after it, 2 further on).
constexpr void place_frame(Entry& e, int l, int r) {
    auto set = [&e](int off, uint16_t ma, uint32_t mul) {
        e.off = static_cast<int16_t>(off - 2);
        e.ma = ma;
        e.mul = mul;
    };
    if (l != NO_PIXEL && r != NO_PIXEL) {
        if (r == l + 1)
            set(l, 0xFFFF, 0x100);
        else if (l == r)
            l == -1 ? set(-2, 0xFF00, 0x101) : set(l, 0x00FF, 0x10100);
        else  // l == r + 1
            set(r, 0xFFFF, 0x10001);
    } else if (l != NO_PIXEL) {
        l == -1 ? set(-2, 0xFF00, 0x1) : l == 1 ? set(0, 0xFF00, 0x1) : set(l, 0x00FF, 0x100);
    } else if (r != NO_PIXEL) {
        r == -1 ? set(-2, 0xFF00, 0x100) : r == 1 ? set(0, 0xFF00, 0x100) : set(r, 0x00FF, 0x10000);
    }
}

constexpr uint16_t value_base(Source s, uint16_t a, uint16_t b, uint16_t lit) {
    return s.off == 0 ? a : s.off == 16 ? b : lit;
}

// Per opcode, the value part's source for the pass: the value table base
// and the operand bits that index it.
struct ValueSource {
    uint16_t vt = 0;
    uint8_t imask = 0;
};

struct Table {
    Entry v[512];  // [has][op]
    ValueSource value[256];
    constexpr Table() : v(), value() {
        for (unsigned has = 0; has < 2; ++has)
            for (unsigned op = 0; op < 256; ++op) build(v[has * 256 + op], value[op], has, op);
    }
    static constexpr void build(Entry& e, ValueSource& vs, unsigned has, unsigned op) {
        const CgOperand kind = cg_operand(op);
        if (op < CG_OP_PAIRS && op % 13 != 0) {
            const unsigned m = op % 13;
            const int dist = static_cast<int>(CG_COPY_DISTANCE[op / 13]);
            const int len = 2 * (static_cast<int>(m) + 1);
            e.off = static_cast<int16_t>(-dist);
            e.kind = m < 8 ? K_COPY : K_LONG;
            e.mul = static_cast<uint32_t>(m < 8 ? len : m) << 24;
            if (m < 8 && dist >= 16) {
                // Like a pair, the source's last pair read from the new dest
                // (and so stored on its own, for the next pair's load); the
                // rest one 16-byte move ending there, stored under kmask. Four
                // 4-byte moves at 0, min(4, len - 4), min(8, len - 4) and len
                // - 4 do the same without a masked store.
                const int o2 = len - 4 < 4 ? len - 4 : 4, o3 = len - 4 < 8 ? len - 4 : 8;
                e.kind = K_FAR;
                e.off = static_cast<int16_t>(-dist - 2);
                e.voff = static_cast<int16_t>(-dist - 16);
                e.ma = 0xFFFF;
                e.mul |= 0x100;
                e.kmask = static_cast<uint16_t>(((1u << (len - 2)) - 1) << (16 - len));
                e.moves = static_cast<uint8_t>((o2 < 0 ? 0 : o2) | (o3 < 0 ? 0 : o3) << 4);
            }
            return;
        }
        if (op == CG_OP_SKIP_PAIRS || op == CG_OP_SKIP) {
            e.kind = op == CG_OP_SKIP ? K_SKIPW : K_SKIP;
            return;
        }
        Source l{}, r{};
        if (!pair_sources(op, l, r)) return;
        e.kind = K_PAIR;
        const bool lf = l.shift == 0xFF, rf = r.shift == 0xFF;
        place_frame(e, lf ? l.off : NO_PIXEL, rf ? r.off : NO_PIXEL);
        e.mul |= 2u << 24;
        // A pair's 16-byte load (its store takes none of it) reads bytes
        // written long ago, never one still waiting to be stored.
        e.voff = -EDGE;
        if (kind == CG_NIBBLE) {
            vs.imask = 15;
            if (has) e.kind = K_PAIR_NIB;
        } else if (kind == CG_BYTE) {
            vs.imask = 0xFF;
        }
        if (op >= 0xEE && op <= 0xF1)
            vs.vt = static_cast<uint16_t>(VT_EE + (op - 0xEE) * 256);
        else if (op == 0xF2 || (lf && rf))
            vs.vt = VT_ZERO;
        else if (!lf && !rf)  // 0xFB..0xFD: one value twice
            vs.vt = value_base(l, VT_A_2, VT_B_2, VT_LIT_2);
        else if (!lf)
            vs.vt = value_base(l, VT_A_L, VT_B_L, VT_LIT_L);
        else
            vs.vt = value_base(r, VT_A_R, VT_B_R, VT_LIT_R);
        // With a nibble pending the value comes from the nibble's row at run
        // time in place of the tabled one; with none it is tabled from the
        // operand's low half.
        if (e.kind == K_PAIR_NIB) e.tix = static_cast<uint16_t>(2 * vs.vt);
    }
};
constexpr Table TABLE;

constexpr CgValues fixed_values() {
    CgValues t{};
    for (unsigned b = 0; b < 256; ++b) {
        t.v[VT_LIT_L + b] = static_cast<uint16_t>(b);
        t.v[VT_LIT_R + b] = static_cast<uint16_t>(b << 8);
        t.v[VT_LIT_2 + b] = static_cast<uint16_t>(b * 0x101);
    }
    return t;
}
constexpr CgValues FIXED = fixed_values();

// Step in u of every opcode.
struct Steps {
    uint8_t v[256];
    constexpr Steps() : v() {
        for (unsigned op = 0; op < 256; ++op) v[op] = cg_half_bytes(op);
    }
};
constexpr Steps STEPS;

// Tables the bytes [from, count) of the chunk, one at a time.
void chunk_scalar(CgChunk& c, uint32_t from, uint32_t count) {
    for (uint32_t i = from; i < count; ++i) {
        const unsigned op = c.base[i];
        const unsigned o = c.base[i + 1] | c.base[i + 2] << 8;
        c.step[2 * i] = c.step[2 * i + 1] = STEPS.v[op];
        c.entry[2 * i] = static_cast<uint16_t>((256 + op) * sizeof(Entry));  // a nibble pending
        c.entry[2 * i + 1] = static_cast<uint16_t>(op * sizeof(Entry));
        const ValueSource& e = TABLE.value[op];
        uint16_t v = 0;
        if (op == 0xF2)  // two literals
            v = static_cast<uint16_t>(o);
        else if (TABLE.v[op].kind == K_PAIR)
            v = c.values.v[e.vt + (o & e.imask)];
        // Both parities alike: with a nibble pending a nibble form takes its
        // value from the pending nibble's row, not from here.
        c.value[2 * i] = c.value[2 * i + 1] = v;
    }
}

// The steps of two instructions for u < count (steps tabled 6 further).
void steps2_scalar(CgChunk& c, uint32_t count) {
    for (uint32_t u = 0; u < count; ++u)
        c.step2[u] = static_cast<uint8_t>(c.step[u] + c.step[u + c.step[u]]);
}

#if defined(CG_FAST_X86)
const bool have_sse41 = __builtin_cpu_supports("sse4.1");

const bool have_avx2 = __builtin_cpu_supports("avx2");

// The value attributes of the byte forms (0 for every other opcode): which
// byte each half of the pair's value part takes.
enum : uint8_t {
    VA_LO_T = 0x80,     // low byte from a colour table, by the operand's low half
    VA_LO_B = 0x40,     // that table is B (else A)
    VA_LO_LIT = 0x20,   // low byte the operand
    VA_HI_T = 0x10,     // high byte from a colour table, by the operand's high half
    VA_HI_B = 0x08,     // that table is B
    VA_HI_LIT = 0x04,   // high byte the operand
    VA_HI_LIT2 = 0x02,  // high byte the second operand byte
    VA_NIB = 0x01,      // a nibble form: VA_HI_T by the operand's low half
};

constexpr uint8_t value_attr(unsigned op) {
    Source l{}, r{};
    if (op < CG_OP_PAIRS || !pair_sources(op, l, r)) return 0;
    if (cg_operand(op) == CG_NIBBLE)
        return static_cast<uint8_t>(VA_NIB |
                                    (l.shift == 0xFF ? 0 : VA_LO_T | (l.off == 16 ? VA_LO_B : 0)) |
                                    (r.shift == 0xFF ? 0 : VA_HI_T | (r.off == 16 ? VA_HI_B : 0)));
    if (op == 0xF2) return VA_LO_LIT | VA_HI_LIT2;
    if (op >= 0xEE && op <= 0xF1)
        return VA_LO_T | VA_HI_T | (l.off == 16 ? VA_LO_B : 0) | (r.off == 16 ? VA_HI_B : 0);
    // The literal forms.
    return static_cast<uint8_t>((l.shift == 0xFF ? 0 : VA_LO_LIT) |
                                (r.shift == 0xFF ? 0 : VA_HI_LIT));
}

// Per low nibble, for the high nibbles D, E and F, in both lanes: the value
// attributes and the steps.
struct ValueAttrs {
    alignas(32) uint8_t v[3][32];
    alignas(32) uint8_t step[3][32];
    constexpr ValueAttrs() : v(), step() {
        for (int h = 0; h < 3; ++h)
            for (int lo = 0; lo < 16; ++lo) {
                v[h][lo] = v[h][16 + lo] = value_attr(0xD0 + 16 * h + lo);
                step[h][lo] = step[h][16 + lo] = STEPS.v[0xD0 + 16 * h + lo];
            }
    }
};
constexpr ValueAttrs VALUE_ATTRS;

// 32 bytes at a time; count is a multiple of 32.
// Stores 32 positions' 16-bit entries for both parities: the even (nibble
// pending) and odd entries of the first and second 16 bytes, interleaved so
// that they land in memory order.
__attribute__((target("avx2"), always_inline)) inline void store_parities(
    uint16_t* at, __m256i even_lo, __m256i odd_lo, __m256i even_hi, __m256i odd_hi) {
    __m256i* p = reinterpret_cast<__m256i*>(at);
    _mm256_store_si256(p, _mm256_unpacklo_epi16(even_lo, odd_lo));
    _mm256_store_si256(p + 1, _mm256_unpackhi_epi16(even_lo, odd_lo));
    _mm256_store_si256(p + 2, _mm256_unpacklo_epi16(even_hi, odd_hi));
    _mm256_store_si256(p + 3, _mm256_unpackhi_epi16(even_hi, odd_hi));
}

__attribute__((target("avx2"))) void chunk_avx2(CgChunk& c, uint32_t count) {
    // Copies (below 0xD0): step by op % 13, which is (3 * (op >> 4) + (op &
    // 15)) % 13: a table of the first term, then two conditional subtractions.
    const __m256i by_member = _mm256_setr_epi8(2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 6, 0, 0, 0, 2, 2,
                                               2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 6, 0, 0, 0);
    const __m256i three_hi = _mm256_setr_epi8(0, 3, 6, 9, 12, 2, 5, 8, 11, 1, 4, 7, 10, 0, 3, 6, 0,
                                              3, 6, 9, 12, 2, 5, 8, 11, 1, 4, 7, 10, 0, 3, 6);
    __m256i by_low[3], attr_low[3], is_high[3];
    for (int h = 0; h < 3; ++h) {
        by_low[h] = _mm256_load_si256(reinterpret_cast<const __m256i*>(VALUE_ATTRS.step[h]));
        attr_low[h] = _mm256_load_si256(reinterpret_cast<const __m256i*>(VALUE_ATTRS.v[h]));
        is_high[h] = _mm256_set1_epi8(static_cast<char>(0xD + h));
    }
    const __m256i low4 = _mm256_set1_epi8(0x0F), k13 = _mm256_set1_epi8(13);
    const __m256i has_hi = _mm256_set1_epi8(static_cast<char>(256 * sizeof(Entry) >> 8));
    // Colour tables in both lanes.
    const __m256i tab_a =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c.colours)));
    const __m256i tab_b = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.colours + 16)));
    // Everything is worked out with the stream's dwords in the order 0, 2,
    // 4, 6, 1, 3, 5, 7: two levels of unpacking within lanes (four table
    // bytes per stream byte) then give memory order. The steps (two bytes
    // per stream byte, one level) go back to the qword order 0, 2, 1, 3.
    const __m256i spread = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i to_qwords = _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7);
    const __m256i zero = _mm256_setzero_si256();
    for (uint32_t i = 0; i < count; i += 32) {
        const __m256i* q = reinterpret_cast<const __m256i*>(c.base + i);
        const __m256i ops = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(q), spread);
        const __m256i o = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.base + i + 1)), spread);
        const __m256i o2 = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.base + i + 2)), spread);
        const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(ops, 4), low4);
        const __m256i lo = _mm256_and_si256(ops, low4);
        __m256i m = _mm256_add_epi8(_mm256_shuffle_epi8(three_hi, hi), lo);
        m = _mm256_min_epu8(m, _mm256_sub_epi8(m, k13));
        m = _mm256_min_epu8(m, _mm256_sub_epi8(m, k13));
        __m256i st = _mm256_shuffle_epi8(by_member, m);
        __m256i attr = zero;
        for (int h = 0; h < 3; ++h) {
            const __m256i is_h = _mm256_cmpeq_epi8(hi, is_high[h]);
            st = _mm256_blendv_epi8(st, _mm256_shuffle_epi8(by_low[h], lo), is_h);
            attr =
                _mm256_or_si256(attr, _mm256_and_si256(_mm256_shuffle_epi8(attr_low[h], lo), is_h));
        }
        const __m256i sq = _mm256_permutevar8x32_epi32(st, to_qwords);
        __m256i* sp = reinterpret_cast<__m256i*>(c.step + 2 * i);
        _mm256_store_si256(sp, _mm256_unpacklo_epi8(sq, sq));
        _mm256_store_si256(sp + 1, _mm256_unpackhi_epi8(sq, sq));
        // Entries op * 16 + 4096 (a nibble pending, u even) and op * 16.
        const __m256i el = _mm256_slli_epi16(lo, 4), eh = _mm256_add_epi8(hi, has_hi);
        const __m256i wo_lo = _mm256_unpacklo_epi8(el, hi), wo_hi = _mm256_unpackhi_epi8(el, hi);
        const __m256i we_lo = _mm256_unpacklo_epi8(el, eh), we_hi = _mm256_unpackhi_epi8(el, eh);
        store_parities(c.entry + 2 * i, we_lo, wo_lo, we_hi, wo_hi);
        // The value parts of the byte forms: blends by the attribute bits
        // (blendv tests bit 7, so each bit is shifted there in turn).
        // VA_NIB: the high byte's table index is the operand's low half too.
        const __m256i a = attr, nl = _mm256_and_si256(o, low4), is_nib = _mm256_slli_epi16(a, 7);
        const __m256i nh =
            _mm256_blendv_epi8(_mm256_and_si256(_mm256_srli_epi16(o, 4), low4), nl, is_nib);
        const __m256i tl =
            _mm256_blendv_epi8(_mm256_shuffle_epi8(tab_a, nl), _mm256_shuffle_epi8(tab_b, nl),
                               _mm256_slli_epi16(a, 1));
        const __m256i th =
            _mm256_blendv_epi8(_mm256_shuffle_epi8(tab_a, nh), _mm256_shuffle_epi8(tab_b, nh),
                               _mm256_slli_epi16(a, 4));
        __m256i vlo = _mm256_blendv_epi8(zero, tl, a);
        vlo = _mm256_blendv_epi8(vlo, o, _mm256_slli_epi16(a, 2));
        __m256i vhi = _mm256_blendv_epi8(zero, th, _mm256_slli_epi16(a, 3));
        vhi = _mm256_blendv_epi8(vhi, o, _mm256_slli_epi16(a, 5));
        vhi = _mm256_blendv_epi8(vhi, o2, _mm256_slli_epi16(a, 6));
        const __m256i lo_w = _mm256_unpacklo_epi8(vlo, vhi), hi_w = _mm256_unpackhi_epi8(vlo, vhi);
        store_parities(c.value + 2 * i, lo_w, lo_w, hi_w, hi_w);
    }
    // The steps of two: the step at u plus the one at u + 2, 3, 4 or 6.
    const __m256i two = _mm256_set1_epi8(2), three = _mm256_set1_epi8(3),
                  four = _mm256_set1_epi8(4);
    for (uint32_t u = 0; u < 2 * count; u += 32) {
        const __m256i* at = reinterpret_cast<const __m256i*>(c.step + u);
        const __m256i s = _mm256_load_si256(at);
        const uint8_t* b = c.step + u;
        __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 6));
        next = _mm256_blendv_epi8(next, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4)),
                                  _mm256_cmpeq_epi8(s, four));
        next = _mm256_blendv_epi8(next, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 3)),
                                  _mm256_cmpeq_epi8(s, three));
        next = _mm256_blendv_epi8(next, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2)),
                                  _mm256_cmpeq_epi8(s, two));
        _mm256_store_si256(reinterpret_cast<__m256i*>(c.step2 + u), _mm256_add_epi8(s, next));
    }
}

const bool have_avx512 = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                         __builtin_cpu_supports("avx512vbmi");

// The byte forms' value attributes as two index bytes per opcode 0xC0..0xFF,
// one per half of the value: bits 4-5 pick the colour table (0 A, 0x10 B,
// 0x20 none: a zero), over the operand's nibble in bits 0-3; bit 7: the half
// is the operand byte itself; bit 6 of the low one: a nibble form (the high
// half's nibble is the operand's low half too), of the high one: the half is
// the second operand byte.
enum : uint8_t { SEL_A = 0, SEL_B = 0x10, SEL_NONE = 0x20, SEL_BIT6 = 0x40, SEL_LIT = 0x80 };

constexpr uint8_t value_sel(unsigned op, bool high) {
    const uint8_t a = value_attr(op);
    const uint8_t t = high ? VA_HI_T : VA_LO_T, b = high ? VA_HI_B : VA_LO_B;
    const uint8_t lit = high ? VA_HI_LIT : VA_LO_LIT, bit6 = high ? VA_HI_LIT2 : VA_NIB;
    return static_cast<uint8_t>(((a & t) ? ((a & b) ? SEL_B : SEL_A) : SEL_NONE) |
                                ((a & lit) ? SEL_LIT : 0) | ((a & bit6) ? SEL_BIT6 : 0));
}

// Index bytes for the opcodes 0x80..0xFF: none below 0xC0.
struct ValueSels {
    alignas(64) uint8_t lo[128];
    alignas(64) uint8_t hi[128];
    constexpr ValueSels() : lo(), hi() {
        for (unsigned i = 0; i < 128; ++i) {
            lo[i] = i < 64 ? uint8_t{SEL_NONE} : value_sel(0x80 + i, false);
            hi[i] = i < 64 ? uint8_t{SEL_NONE} : value_sel(0x80 + i, true);
        }
    }
};
constexpr ValueSels VALUE_SELS;

// Byte patterns of the 64-byte form's permutes.
struct Patterns {
    alignas(64) uint8_t iota[64];      // t
    alignas(64) uint8_t dup[2][64];    // 32 * half + t / 2: each step twice
    alignas(64) uint8_t quad[4][64];   // per dword j of quarter k: 16k + j, 64 + 16k + j, twice
    alignas(64) uint8_t entry[4][64];  // per dword: op, 64, op, 64 (the second source is 64s)
    constexpr Patterns() : iota(), dup(), quad(), entry() {
        for (unsigned t = 0; t < 64; ++t) {
            iota[t] = static_cast<uint8_t>(t);
            for (unsigned h = 0; h < 2; ++h) dup[h][t] = static_cast<uint8_t>(32 * h + t / 2);
            for (unsigned k = 0; k < 4; ++k) {
                const unsigned at = 16 * k + t / 4;
                quad[k][t] = static_cast<uint8_t>(t % 2 ? 64 + at : at);
                entry[k][t] = static_cast<uint8_t>(t % 2 ? 64 : at);
            }
        }
    }
};
constexpr Patterns PATTERNS;

#define CG_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

// A whole-vector byte permute (the plain intrinsic trips GCC 12's
// uninitialized-value warning).
CG_AVX512 inline __m512i permute64(__m512i idx, __m512i table) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, idx, table);
}

CG_AVX512 inline __m512i load64(const uint8_t* p) {
    return _mm512_load_si512(reinterpret_cast<const void*>(p));
}

// The 64 stream bytes at base + at, those at or past base + lim read as
// zero; Whole: all of them lie below it.
template <bool Whole>
CG_AVX512 inline __m512i stream64(const uint8_t* base, uint32_t at, uint32_t lim) {
    if (Whole) return _mm512_loadu_si512(base + at);
    const uint32_t n = at < lim ? lim - at : 0;
    const __mmask64 k = n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    return _mm512_maskz_loadu_epi8(k, base + at);
}

// The block carried between turns: the steps of two come from the steps of
// this block and the next in registers (step2[u] = step[u] + step[u +
// step[u]] is a two-source permute by u + step[u]). The constant tables are
// loaded where they are used: they are more than the registers hold.
struct Avx512Pass {
    __m512i colours;    // colour table A at 0, B at 16, zeros from 32
    __m512i op, s, s0;  // this block's opcodes, steps, and steps of its first 32 positions
    __mmask64 high;     // opcodes from 0x80
};

// The opcodes of a block and their steps: a two-source byte permute over
// each half of the opcode space.
template <bool Whole>
CG_AVX512 __attribute__((always_inline)) inline void avx512_ops(Avx512Pass& p, const uint8_t* base,
                                                                uint32_t at, uint32_t lim) {
    p.op = stream64<Whole>(base, at, lim);
    p.high = _mm512_movepi8_mask(p.op);
    const __m512i lo = _mm512_permutex2var_epi8(_mm512_loadu_si512(STEPS.v), p.op,
                                                _mm512_loadu_si512(STEPS.v + 64));
    const __m512i hi = _mm512_permutex2var_epi8(_mm512_loadu_si512(STEPS.v + 128), p.op,
                                                _mm512_loadu_si512(STEPS.v + 192));
    p.s = _mm512_mask_blend_epi8(p.high, lo, hi);
    p.s0 = permute64(load64(PATTERNS.dup[0]), p.s);
}

// Tables the 64 bytes at base + i (Whole: every byte read, up to base + i +
// 128, lies below base + lim), storing only below ulim in u.
template <bool Whole>
CG_AVX512 __attribute__((always_inline)) inline void avx512_block(Avx512Pass& p, CgChunk& c,
                                                                  const uint8_t* base, uint32_t i,
                                                                  uint32_t lim, uint32_t ulim) {
    const uint32_t u0 = 2 * i;
    auto wanted = [&](uint32_t du) { return Whole || u0 + du < ulim; };
    const __m512i op = p.op, s = p.s, s0 = p.s0, iota = load64(PATTERNS.iota);
    const __mmask64 high = p.high;
    avx512_ops<Whole>(p, base, i + 64, lim);
    const __m512i s1 = permute64(load64(PATTERNS.dup[1]), s);
    __m512i* sp = reinterpret_cast<__m512i*>(c.step + u0);
    __m512i* s2p = reinterpret_cast<__m512i*>(c.step2 + u0);
    _mm512_store_si512(sp, s0);
    _mm512_store_si512(
        s2p, _mm512_add_epi8(s0, _mm512_permutex2var_epi8(s0, _mm512_add_epi8(iota, s0), s1)));
    if (wanted(64)) {
        _mm512_store_si512(sp + 1, s1);
        _mm512_store_si512(s2p + 1, _mm512_add_epi8(s1, _mm512_permutex2var_epi8(
                                                            s1, _mm512_add_epi8(iota, s1), p.s0)));
    }

    // Entry words op * 16 + 4096 (u even, a nibble pending) and op * 16, as
    // multiply-adds of (op, 64) by (16, 64) and (16, 0).
    const __m512i sixty_four = _mm512_set1_epi8(64), entry_mul = _mm512_set1_epi32(0x00104010);
    __m512i* ep = reinterpret_cast<__m512i*>(c.entry + u0);
    for (int k = 0; k < 4; ++k)
        if (wanted(32 * k))
            _mm512_store_si512(
                ep + k, _mm512_maddubs_epi16(
                            _mm512_permutex2var_epi8(op, load64(PATTERNS.entry[k]), sixty_four),
                            entry_mul));

    // The value parts: each half a colour table entry by its index byte
    // (or a zero), or an operand byte.
    const __m512i o = stream64<Whole>(base, i + 1, lim), o2 = stream64<Whole>(base, i + 2, lim);
    const __m512i low4 = _mm512_set1_epi8(0x0F), bit6 = _mm512_set1_epi8(SEL_BIT6);
    // Below 0x80 the first table's entry at the same place (none).
    const __m512i ls =
        _mm512_mask_permutex2var_epi8(load64(VALUE_SELS.lo), high, op, load64(VALUE_SELS.lo + 64));
    const __m512i hs =
        _mm512_mask_permutex2var_epi8(load64(VALUE_SELS.hi), high, op, load64(VALUE_SELS.hi + 64));
    // Bits 0-3 from the operand (its high half but for the nibble forms),
    // the rest from the index byte.
    const __m512i lix = _mm512_ternarylogic_epi32(o, ls, low4, 0xE4);
    const __m512i hn =
        _mm512_mask_blend_epi8(_mm512_test_epi8_mask(ls, bit6), _mm512_srli_epi16(o, 4), o);
    const __m512i hix = _mm512_ternarylogic_epi32(hn, hs, low4, 0xE4);
    const __m512i vlo =
        _mm512_mask_blend_epi8(_mm512_movepi8_mask(ls), permute64(lix, p.colours), o);
    __m512i vhi = _mm512_mask_blend_epi8(_mm512_movepi8_mask(hs), permute64(hix, p.colours), o);
    vhi = _mm512_mask_blend_epi8(_mm512_test_epi8_mask(hs, bit6), vhi, o2);
    // Per stream byte the word twice, for both parities.
    __m512i* vp = reinterpret_cast<__m512i*>(c.value + u0);
    for (int k = 0; k < 4; ++k)
        if (wanted(32 * k))
            _mm512_store_si512(vp + k,
                               _mm512_permutex2var_epi8(vlo, load64(PATTERNS.quad[k]), vhi));
}

// 64 bytes at a time, up to count (a multiple of 64); the stream is read
// below base + lim only, and the tables are filled below ulim.
CG_AVX512 void chunk_avx512(CgChunk& c, uint32_t count, uint32_t lim, uint32_t ulim) {
    const uint8_t* const base = c.base;
    Avx512Pass p;
    p.colours = _mm512_maskz_loadu_epi8(0xFFFFFFFF, c.colours);
    avx512_ops<false>(p, base, 0, lim);
    uint32_t i = 0;
    for (; i < count && i + 128 <= lim; i += 64) avx512_block<true>(p, c, base, i, lim, ulim);
    for (; i < count; i += 64) avx512_block<false>(p, c, base, i, lim, ulim);
}

#endif

// nb = pend when u is odd, as a conditional move: the parity follows the
// stream's nibble forms and is no pattern a branch could learn.
__attribute__((always_inline)) inline void take_pending(size_t& nb, size_t u, size_t pend) {
#if defined(CG_FAST_X86)
    asm("test $1, %k[u]\n\tcmovnz %[p], %[nb]" : [nb] "+r"(nb) : [u] "r"(u), [p] "r"(pend) : "cc");
#else
    const size_t keep = (u & 1) - size_t{1};
    nb = (nb & keep) | (pend & ~keep);
#endif
}

// The pending nibble is the high half of the operand byte of the last
// instruction that ran with none pending (an odd position): the walk notes
// that position (`last`) for every instruction at an odd one, by a
// conditional move, so that a nibble form with none pending is a plain pair
// with its value tabled, and only those with one pending look it up. NONE:
// the nibble pending when the walk began, the high half of *first.
constexpr size_t NONE = ~size_t{0};

__attribute__((always_inline)) inline unsigned pending(const uint8_t* cb, size_t last,
                                                       const uint8_t* first) {
    const uint8_t* at = last == NONE ? first : cb + (last >> 1) + 1;
    return *at >> 4;
}

// Twice the pending nibble: its entry's offset in a row of values.
__attribute__((always_inline)) inline unsigned pending_row(const uint8_t* cb, size_t last,
                                                           const uint8_t* first) {
    const uint8_t* at = last == NONE ? first : cb + (last >> 1) + 1;
    return (*at >> 3) & 0x1E;
}

// ma, read with kmask in one 32-bit load, as a 16-bit frame load has no
// bits where kmask lies (no 16-bit AND and extension).
__attribute__((always_inline)) inline uint32_t frame_mask(const Entry& e) {
    static_assert(offsetof(Entry, kmask) == offsetof(Entry, ma) + 2);
    uint32_t m;
    std::memcpy(&m, &e.ma, 4);
    return m;
}

// One pair at w from the instruction at u: the frame part placed, ORed with
// the tabled value part, for K_PAIR_NIB with the pending nibble's value from
// its row (tix) instead.
template <bool Nibble>
__attribute__((always_inline)) inline void pair(const Entry& e, const CgChunk& c, size_t u,
                                                uint8_t* w, size_t last, const uint8_t* first,
                                                const char* vtb) {
    uint16_t x, v;
    std::memcpy(&x, w + 2 + e.off, 2);
    if (Nibble)
        std::memcpy(&v, vtb + e.tix + pending_row(c.base, last, first), 2);
    else
        v = c.value[u];
    const uint16_t out = static_cast<uint16_t>((((x & frame_mask(e)) * e.mul) >> 8) | v);
    std::memcpy(w, &out, 2);
}

inline const Entry& entry_at(const CgChunk& c, uint16_t offset) {
    return *reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(&c) + offset);
}

#if defined(CG_FAST_X86)
__attribute__((target("sse4.1"))) void values_sse41(CgValues& t, const uint8_t* a,
                                                    const uint8_t* b) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i lo_tab[4] = {va, vb, va, vb};
    const uint8_t* hi_tab[4] = {a, a, b, b};
    __m128i* out = reinterpret_cast<__m128i*>(t.v + VT_EE);
    for (int k = 0; k < 4; ++k)
        for (int hi = 0; hi < 16; ++hi, out += 2) {
            const __m128i h = _mm_set1_epi8(static_cast<char>(hi_tab[k][hi]));
            _mm_storeu_si128(out, _mm_unpacklo_epi8(lo_tab[k], h));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(lo_tab[k], h));
        }
}
#endif

}  // namespace

namespace {

void fill_values(CgValues& t, const uint8_t* a, const uint8_t* b) {
#if defined(CG_FAST_X86)
    if (have_sse41) {
        values_sse41(t, a, b);
    } else
#endif
    {
        const uint8_t* lo_tab[4] = {a, b, a, b};
        const uint8_t* hi_tab[4] = {a, a, b, b};
        for (int k = 0; k < 4; ++k)
            for (unsigned x = 0; x < 256; ++x)
                t.v[VT_EE + k * 256 + x] =
                    static_cast<uint16_t>(lo_tab[k][x & 15] | hi_tab[k][x >> 4] << 8);
    }
    for (unsigned n = 0; n < 16; ++n) {
        t.v[VT_A_L + n] = a[n];
        t.v[VT_A_R + n] = static_cast<uint16_t>(a[n] << 8);
        t.v[VT_A_2 + n] = static_cast<uint16_t>(a[n] * 0x101);
        t.v[VT_B_L + n] = b[n];
        t.v[VT_B_R + n] = static_cast<uint16_t>(b[n] << 8);
        t.v[VT_B_2 + n] = static_cast<uint16_t>(b[n] * 0x101);
    }
}

// The wide walk wins where pairs and short far copies alternate at random
// (a photograph: every change a mispredicted test of kind) and loses 20-30 %
// elsewhere, also on content as rich in copies whose order the branches
// learn (flat art). So the walk times itself: runs of GROUP calls in one
// form, every EXPLORE-th run in the form that is not the better one, the
// better one chosen by the ratio of their cycles per stream byte in runs of
// the same stream (costs per byte differ between pictures, the ratio less),
// averaged. Where one form is
// far ahead, the other is tried only every EXPLORE_RARE-th run (each try
// of the wrong form costs a run's worth of its loss).
struct WalkChoice {
    CgWalkForm forced = CgWalkForm::Chosen;
    bool wide = false;  // this run's form
    bool best_wide = false;
    bool far_ahead = false;  // the better form by more than 10 %
    uint32_t calls = 0;      // in this run
    uint32_t runs = 0;
    uint64_t start = 0;      // time stamp at the run's start
    uint64_t bytes = 0;      // stream bytes walked in it
    float last[2] = {0, 0};  // cycles per byte of this stream's last run: plain, wide
    float ratio = 1.25f;     // wide / plain, averaged
};
thread_local WalkChoice walk_choice;
constexpr uint32_t GROUP = 8, EXPLORE = 8, EXPLORE_RARE = 64;

static_assert(offsetof(CgChunk, desc) == 0);

}  // namespace

void cg_fast_init(CgChunk& c) {
    std::memcpy(c.desc, TABLE.v, sizeof c.desc);
    c.values = FIXED;
}

CgChunk& cg_fast_state() {
    static thread_local CgChunk state = [] {
        CgChunk c;
        cg_fast_init(c);
        return c;
    }();
    return state;
}

void cg_fast_begin(CgChunk& c, const uint8_t* a, const uint8_t* b) {
    fill_values(c.values, a, b);
    std::memcpy(c.colours, a, 16);
    std::memcpy(c.colours + 16, b, 16);
    c.base = nullptr;
    c.bytes = c.ulim = 0;
    // A timed run does not span two streams (the time between them is no
    // walk's).
    walk_choice.calls = 0;
    walk_choice.last[0] = walk_choice.last[1] = 0;
}

namespace {

bool fill_tables(CgChunk& c, uint32_t bytes, CgTableForm form) {
    // Entries for 8 bytes past the last start (the second of two
    // instructions and its step), steps for 3 more (the steps of two); the
    // vector form reads 2 bytes past its count, all inside the 48 bytes that
    // follow.
    const uint32_t count = (bytes + 11 + 31) & ~31u;
    switch (form) {
        case CgTableForm::Scalar:
            chunk_scalar(c, 0, bytes + 16);
            steps2_scalar(c, 2 * bytes + 16);
            return true;
#if defined(CG_FAST_X86)
        case CgTableForm::Avx2:
            if (!have_avx2) return false;
            chunk_avx2(c, count);
            return true;
        case CgTableForm::Avx512:
            if (!have_avx512) return false;
            // Entries for 8 bytes past the last start; the steps past them
            // come from the block after.
            chunk_avx512(c, (bytes + 8 + 63) & ~63u, bytes + 48, 2 * bytes + 16);
            return true;
#else
        default:
            return false;
#endif
    }
    return false;
}

// The end mark's descriptor.
constexpr uint16_t EXIT_ENTRY = CG_OP_END * sizeof(Entry);
static_assert(CG_OP_END < 256);

}  // namespace

bool cg_fast_chunk_with(CgChunk& c, const uint8_t* base, uint32_t bytes, CgTableForm form) {
    c.base = base;
    c.bytes = bytes;
    c.ulim = 2 * bytes;
    if (!fill_tables(c, bytes, form)) return false;
    // Positions past the chunk lead to the end mark's descriptor, so that
    // the walk stops there without a test of its own.
    for (uint32_t u = c.ulim; u < c.ulim + 16; ++u) c.entry[u] = EXIT_ENTRY;
    return true;
}

void cg_fast_chunk(CgChunk& c, const uint8_t* base, uint32_t bytes) {
    if (cg_fast_chunk_with(c, base, bytes, CgTableForm::Avx512)) return;
    if (cg_fast_chunk_with(c, base, bytes, CgTableForm::Avx2)) return;
    cg_fast_chunk_with(c, base, bytes, CgTableForm::Scalar);
}

namespace {

// One instruction of any kind but K_PAIR at u. Returns false, with nothing
// done, for one the fast path leaves to the caller.
__attribute__((always_inline)) inline bool other(const Entry& e0, const CgChunk& c, size_t u,
                                                 uint8_t*& d, const uint8_t* cb, size_t last,
                                                 const uint8_t* first, const char* vtb,
                                                 const uint8_t* dhi, const uint8_t* end) {
    const uint32_t dist = static_cast<uint32_t>(-e0.off);
    // The pair with a nibble pending first: in photographs and textures the
    // most common of these (granite 10.4 -> 10.0 us with the loop's own
    // changes, the flat pictures unchanged).
    if (e0.kind & 1) {
        pair<true>(e0, c, u, d, last, first, vtb);
        d += 2;
        return true;
    }
    if (e0.kind == K_FAR) {
        const uint8_t* r = d - (dist - 2);
        const uint32_t len = e0.mul >> 24;
        const uint32_t o2 = e0.moves & 15, o3 = e0.moves >> 4, o4 = len - 4;
        uint32_t a, b, x, y;
        std::memcpy(&a, r, 4);
        std::memcpy(&b, r + o2, 4);
        std::memcpy(&x, r + o3, 4);
        std::memcpy(&y, r + o4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + o2, &b, 4);
        std::memcpy(d + o3, &x, 4);
        std::memcpy(d + o4, &y, 4);
        d += len;
        return true;
    }
    if (e0.kind == K_COPY) {
        const uint32_t len = e0.mul >> 24;
        cg_copy_back_any(d, dist, len);
        d += len;
        return true;
    }
    uint16_t ops;
    std::memcpy(&ops, cb + (u >> 1) + 1, 2);
    if (e0.kind == K_LONG) {
        const unsigned m = e0.mul >> 24;
        const uint32_t operand = m < 10   ? ((u & 1) ? ops : pending(cb, last, first)) & 15u
                                 : m < 12 ? ops & 0xFFu
                                          : ops;
        const uint32_t len = 2 * cg_copy_pairs(m, operand);
        if (len > static_cast<size_t>(end - d)) return false;
        cg_copy_back_any(d, dist, len);
        d += len;
        return true;
    }
    if (e0.kind == K_SKIP || e0.kind == K_SKIPW) {
        const uint32_t n = e0.kind == K_SKIP ? 2u * (ops & 0xFF) : ops;
        // dest may lie a pair past dhi here (see run_loop).
        if (static_cast<ptrdiff_t>(n) > dhi - d) return false;
        d += n;
        return true;
    }
    return false;
}

// A walk's position u from the stream position and the nibble state, and
// back (see cg_fast.h).
inline size_t walk_position(const uint8_t* cb, const uint8_t* p, unsigned nib) {
    return static_cast<size_t>(2 * (p - cb) + 1 - (nib >> 4));
}
inline void walk_stop(const uint8_t* cb, size_t u, size_t last, const uint8_t* first, uint8_t* d,
                      const uint8_t*& p_io, uint8_t*& d_io, unsigned& nib_io) {
    p_io = cb + (u >> 1);
    d_io = d;
    nib_io = (~u & 1) ? (0x10 | pending(cb, last, first)) : 0;
}

// Two instructions per turn, each with its own test of kind: a test of both
// at once mispredicts whenever either is not a pair, which photographs with
// many short copies and flat art with long ones pay dearly for (rose_640x600
// 880 -> 710 us, logo 98 -> 66 us), against 3 % on granite. Near the
// buffer's start (Edge) each instruction first checks that what it reads
// lies inside the buffer; the loop leaves the edge form once dest is 5120
// bytes in.
template <bool Edge>
void run_loop(const CgChunk& c, const uint8_t*& p_io, uint8_t*& d_io, unsigned& nib_io,
              const uint8_t* dhi, const uint8_t* start, const uint8_t* end) {
    const uint8_t* const cb = c.base;
    const char* const vtb = reinterpret_cast<const char*>(c.values.v);
    size_t u = walk_position(cb, p_io, nib_io);
    size_t last = NONE;
    const uint8_t first = static_cast<uint8_t>(nib_io << 4);
    uint8_t* d = d_io;
    while (d <= dhi) {
        const Entry& e0 = entry_at(c, c.entry[u]);
        const size_t u1 = u + c.step[u];
        const Entry& e1 = entry_at(c, c.entry[u1]);
        const size_t u2 = u + c.step2[u];
        if (Edge && (d - start >= EDGE || (d - start) + e0.off < 0)) break;
        if (e0.kind == K_PAIR) {
            pair<false>(e0, c, u, d, last, &first, vtb);
            take_pending(last, u, u);
            if (!Edge && e1.kind == K_PAIR) {
                // Two pairs: dest moves once.
                pair<false>(e1, c, u1, d + 2, last, &first, vtb);
                d += 4;
                take_pending(last, u1, u1);
                u = u2;
                continue;
            }
            d += 2;
        } else {
            if (!other(e0, c, u, d, cb, last, &first, vtb, dhi, end)) break;
            take_pending(last, u, u);
            if (d > dhi) {
                u = u1;
                break;
            }
        }
        // After a pair dest is at most dhi + 2: every instruction but the
        // long copies (which check against end) and skips (against dhi)
        // writes at most 16 bytes, still inside the buffer.
        if (Edge && (d - start) + e1.off < 0) {
            u = u1;
            break;
        }
        if (e1.kind == K_PAIR) {
            pair<false>(e1, c, u1, d, last, &first, vtb);
            d += 2;
        } else if (!other(e1, c, u1, d, cb, last, &first, vtb, dhi, end)) {
            u = u1;
            break;
        }
        take_pending(last, u1, u1);
        u = u2;
    }
    walk_stop(cb, u, last, &first, d, p_io, d_io, nib_io);
}

#if defined(CG_FAST_X86)
// The wide walk's byte-masked moves.
const bool have_masked_moves =
    __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");

// A pair or a short far copy on one path, so that no test of kind tells
// them apart: the new dest first, the copy's first bytes by a masked 16-byte
// move ending there (none for a pair), then the pair, stored on its own so
// that a load of it by the next pair is forwarded from one store.
__attribute__((target("avx512bw,avx512vl"), always_inline)) inline void pair_or_far(
    const Entry& e, const CgChunk& c, size_t u, uint8_t*& d) {
    d += e.mul >> 24;
    uint16_t x;
    std::memcpy(&x, d + e.off, 2);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + e.voff));
    _mm_mask_storeu_epi8(d - 16, _load_mask16(const_cast<__mmask16*>(&e.kmask)), v);
    const uint16_t out = static_cast<uint16_t>((((x & frame_mask(e)) * e.mul) >> 8) | c.value[u]);
    std::memcpy(d - 2, &out, 2);
}

// The walk of run_loop (away from the buffer's start) with pairs and short
// far copies on one path.
__attribute__((target("avx512bw,avx512vl"))) void run_wide(const CgChunk& c, const uint8_t*& p_io,
                                                           uint8_t*& d_io, unsigned& nib_io,
                                                           const uint8_t* dhi, const uint8_t* end) {
    const uint8_t* const cb = c.base;
    const char* const vtb = reinterpret_cast<const char*>(c.values.v);
    size_t u = walk_position(cb, p_io, nib_io);
    size_t last = NONE;
    const uint8_t first = static_cast<uint8_t>(nib_io << 4);
    uint8_t* d = d_io;
    while (d <= dhi) {
        const Entry& e0 = entry_at(c, c.entry[u]);
        const size_t u1 = u + c.step[u];
        const Entry& e1 = entry_at(c, c.entry[u1]);
        const size_t u2 = u + c.step2[u];
        if (e0.kind - 1u < 2u) {
            pair_or_far(e0, c, u, d);
            take_pending(last, u, u);
        } else {
            if (!other(e0, c, u, d, cb, last, &first, vtb, dhi, end)) break;
            take_pending(last, u, u);
            if (d > dhi) {
                u = u1;
                break;
            }
        }
        // dest is now at most 16 past dhi, and every instruction but the
        // long copies (which check against end) and skips (against dhi)
        // writes at most 16 bytes: still inside the buffer.
        if (e1.kind - 1u < 2u) {
            pair_or_far(e1, c, u1, d);
        } else if (!other(e1, c, u1, d, cb, last, &first, vtb, dhi, end)) {
            u = u1;
            break;
        }
        take_pending(last, u1, u1);
        u = u2;
    }
    walk_stop(cb, u, last, &first, d, p_io, d_io, nib_io);
}
#endif

}  // namespace

namespace {

#if defined(CG_FAST_X86)
// The form of the next call; starts a timed run when none is going.
inline bool choose_wide(WalkChoice& w) {
    if (w.forced != CgWalkForm::Chosen) return w.forced == CgWalkForm::Wide;
    if (w.calls == 0) {
        ++w.runs;
        const uint32_t every = w.far_ahead ? EXPLORE_RARE : EXPLORE;
        w.wide = w.runs % every == 0 ? !w.best_wide : w.best_wide;
        w.bytes = 0;
        w.start = __rdtsc();
    }
    return w.wide;
}

// Counts a call of the run; at its end, the form's cost.
inline void timed(WalkChoice& w, size_t bytes) {
    if (w.forced != CgWalkForm::Chosen) return;
    w.bytes += bytes;
    if (++w.calls < GROUP) return;
    w.calls = 0;
    if (w.bytes == 0) return;
    const float cost = static_cast<float>(__rdtsc() - w.start) / static_cast<float>(w.bytes);
    w.last[w.wide] = cost;
    if (w.last[!w.wide] == 0) return;
    w.ratio += (w.last[1] / w.last[0] - w.ratio) * 0.25f;
    // The wide form only when it is ahead by 5 %: noise does not flip the choice.
    w.best_wide = w.ratio < 0.95f;
    w.far_ahead = w.ratio < 0.9f || w.ratio > 1.1f;
}
#endif

}  // namespace

bool cg_fast_set_walk(CgWalkForm form) {
#if defined(CG_FAST_X86)
    if (form == CgWalkForm::Wide && !have_masked_moves) return false;
#else
    if (form == CgWalkForm::Wide) return false;
#endif
    walk_choice = WalkChoice{};
    walk_choice.forced = form;
    return true;
}

void cg_fast_run(const CgChunk& c, const uint8_t*& p, uint8_t*& d, unsigned& nib,
                 const uint8_t* dhi, const uint8_t* start, const uint8_t* end) {
    if (d - start < EDGE) {
        run_loop<true>(c, p, d, nib, dhi, start, end);
        if (d - start < EDGE) return;
    }
#if defined(CG_FAST_X86)
    if (have_masked_moves) {
        WalkChoice& w = walk_choice;
        const uint8_t* const from = p;
        if (choose_wide(w))
            run_wide(c, p, d, nib, dhi, end);
        else
            run_loop<false>(c, p, d, nib, dhi, start, end);
        timed(w, static_cast<size_t>(p - from));
        return;
    }
#endif
    run_loop<false>(c, p, d, nib, dhi, start, end);
}
