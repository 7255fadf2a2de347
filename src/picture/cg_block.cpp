// The CG decoder's block path, pipelined over windows (see cg_block.h).
//
// Windows of 61 stream bytes; positions u = 2 * (byte - base) + 1 - has,
// inside below 122. Five stages; each turn runs one stage each of five
// windows in a row, so that no stage waits on another in the same turn (a
// stage that waits on one before it in its turn made the path 15-20 %
// slower):
//   tables  (window w + 4): per byte as an opcode its attributes, codes and
//           values with no nibble pending, and the next position of every
//           position after 1, 2, 4 ... 64 instructions (the last: the exit
//           from each entry);
//   lanes   (w + 3): from the entry (the exit of w + 2), the positions of its
//           instructions, their codes and the first pair of each;
//   values  (w + 2): their values, with the pending nibble (the operand of
//           the last instruction at an odd position, by a running maximum);
//   map     (w + 1): each output pair's instruction (binary search) and its
//           codes and values;
//   output  (w): per run of pairs between skips and long copies, blocks of
//           up to 64 pairs resolved by pointer doubling and stored; a short
//           last run is carried into window w + 1 and written with its first
//           one (rows of a narrow picture then take one block, not one in
//           each window they cross).
// Where skips and long copies are dense (flat art, transparency), blocks are
// short and the walk of cg_fast.cpp is faster: the path hands back.
#include "picture/cg_block.h"

#include <cstddef>
#include <cstring>

#include "picture/cg_copy.h"
#include "picture/cg_opcodes.h"
#include "picture/cg_pairs.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define CG_BLOCK_X86 1
#endif

namespace {

thread_local bool block_on = true;

constexpr unsigned WIN = 61, UIN = 2 * WIN;
constexpr unsigned MAX_PAIRS = 64;
// Room before a record's pairs' bytes (for pairs carried over from the
// window before) and after them (for the blocks' loads).
constexpr unsigned PRE = 128, POST = 128;
constexpr unsigned RING = 8;
// A run of blocks stops where DENSITY_WINDOWS windows hold more than
// DENSITY_STOPS skips and long copies.
constexpr unsigned DENSITY_WINDOWS = 4, DENSITY_STOPS = 5;

enum : uint8_t {
    C_VALUE = 0,
    C_OLD = 0x20,
    C_FAR1 = 0x40,
    C_FAR2 = 0x80,
    C_FAR3 = 0x30,
    C_FAR4 = 0x38,
};

constexpr uint8_t frame_code(int back) {
    if (back == 0) return C_OLD;
    if (back <= 16) return static_cast<uint8_t>(back);
    if (back >= 638 && back <= 642) return static_cast<uint8_t>(C_FAR1 | (642 - back));
    if (back >= 1278 && back <= 1282) return static_cast<uint8_t>(C_FAR2 | (1282 - back));
    return back == 2560 ? C_FAR3 : C_FAR4;
}

enum : uint8_t { S_A = 0, S_B = 0x10, S_NONE = 0x20, S_LIT2 = 0x40, S_LIT = 0x80 };

constexpr uint8_t value_selector(Source s) {
    if (s.shift == 0xFF) return S_NONE;
    if (s.off == 32) return S_LIT;
    if (s.off == 33) return S_LIT2;
    return s.off == 16 ? S_B : S_A;
}

enum : uint8_t { A_PAIRS = 0x0F, A_STOP = 0x10, A_NIB_PAIR = 0x20, A_NIB_OP = 0x40 };

struct OpTables {
    alignas(64) uint8_t step[256];  // half-bytes; 0 for band end and end mark (they stay)
    alignas(64) uint8_t attr[256];  // pairs written by a block | A_STOP | A_NIB_PAIR | A_NIB_OP
    alignas(64) uint8_t code_l[256];
    alignas(64) uint8_t code_r[256];
    alignas(64) uint8_t sel_l[256];
    alignas(64) uint8_t sel_r[256];
    constexpr OpTables() : step(), attr(), code_l(), code_r(), sel_l(), sel_r() {
        for (unsigned op = 0; op < 256; ++op) {
            const CgOperand k = cg_operand(op);
            step[op] = op >= CG_OP_END ? 0 : cg_half_bytes(op);
            attr[op] = k == CG_NIBBLE ? A_NIB_OP : 0;
            sel_l[op] = sel_r[op] = S_NONE;
            if (op < CG_OP_PAIRS) {
                const unsigned m = op % 13;
                if (m >= 8) {
                    attr[op] |= A_STOP;
                    continue;
                }
                attr[op] |= static_cast<uint8_t>(m + 1);
                code_l[op] = code_r[op] = frame_code(static_cast<int>(CG_COPY_DISTANCE[op / 13]));
                continue;
            }
            if (op == CG_OP_SKIP || op == CG_OP_SKIP_PAIRS) {
                attr[op] |= A_STOP;
                continue;
            }
            Source l{}, r{};
            if (!pair_sources(op, l, r)) continue;
            attr[op] |= static_cast<uint8_t>(1 | (k == CG_NIBBLE ? A_NIB_PAIR : 0));
            code_l[op] = l.shift == 0xFF ? frame_code(-l.off) : uint8_t{C_VALUE};
            code_r[op] = r.shift == 0xFF ? frame_code(1 - r.off) : uint8_t{C_VALUE};
            sel_l[op] = value_selector(l);
            sel_r[op] = value_selector(r);
        }
    }
};
constexpr OpTables OPS;

}  // namespace

#if defined(CG_BLOCK_X86)

#define CG_BLOCK_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi,bmi2")))

namespace {

struct Patterns {
    alignas(64) uint8_t iota[2][64];
    alignas(64) uint8_t dup[2][64];         // 32 * half + t / 2
    alignas(64) uint8_t interleave[2][64];  // byte t of the pairs of quarter h: L, R, L, R ...
    alignas(64) uint8_t qword_prev[3][64];  // byte 7 of the qword 1, 2, 4 before
    alignas(64) uint8_t back[6][64];        // t - 2^s
    constexpr Patterns() : iota(), dup(), interleave(), qword_prev(), back() {
        for (unsigned s = 0; s < 6; ++s)
            for (unsigned t = 0; t < 64; ++t)
                back[s][t] = static_cast<uint8_t>((t - (1u << s)) & 63);
        for (unsigned t = 0; t < 64; ++t)
            for (unsigned h = 0; h < 2; ++h) {
                const unsigned u = 64 * h + t;
                iota[h][t] = static_cast<uint8_t>(u);
                dup[h][t] = static_cast<uint8_t>(32 * h + t / 2);
                interleave[h][t] = static_cast<uint8_t>(32 * h + t / 2 + (t & 1 ? 64 : 0));
            }
        for (unsigned s = 0; s < 3; ++s)
            for (unsigned t = 0; t < 64; ++t) {
                const int q = static_cast<int>(t / 8) - (1 << s);
                qword_prev[s][t] = q < 0 ? 0 : static_cast<uint8_t>(8 * q + 7);
            }
    }
};
constexpr Patterns PAT;

constexpr __mmask64 LANE_BIT[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull,
                                   0xF0F0F0F0F0F0F0F0ull, 0xFF00FF00FF00FF00ull,
                                   0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
constexpr __mmask64 QWORD_FROM[3] = {~0xFFull, ~0xFFFFull, ~0xFFFFFFFFull};
constexpr __mmask64 SHIFT_MASK[6] = {~__mmask64{0} << 1, ~__mmask64{0} << 2,  ~__mmask64{0} << 4,
                                     ~__mmask64{0} << 8, ~__mmask64{0} << 16, ~__mmask64{0} << 32};

CG_BLOCK_TARGET inline __m512i ld(const uint8_t* p) {
    return _mm512_load_si512(reinterpret_cast<const void*>(p));
}
CG_BLOCK_TARGET inline __m512i ldu(const uint8_t* p) {
    return _mm512_loadu_si512(reinterpret_cast<const void*>(p));
}
CG_BLOCK_TARGET inline void st(uint8_t* p, __m512i v) {
    _mm512_store_si512(reinterpret_cast<void*>(p), v);
}
CG_BLOCK_TARGET inline __m512i perm(__m512i idx, __m512i t) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, idx, t);
}
CG_BLOCK_TARGET inline __m512i perm2(__m512i a, __m512i idx, __m512i b) {
    return _mm512_permutex2var_epi8(a, idx, b);
}
CG_BLOCK_TARGET inline __m512i lut(const uint8_t* t, __m512i op, __mmask64 hi) {
    return _mm512_mask_blend_epi8(hi, perm2(ld(t), op, ld(t + 64)),
                                  perm2(ld(t + 128), op, ld(t + 192)));
}
CG_BLOCK_TARGET inline __m512i set1(int x) {
    return _mm512_set1_epi8(static_cast<char>(x));
}

// One window's record, passed from stage to stage.
struct alignas(64) Rec {
    // tables
    uint8_t next[6][2][64];  // next position after 2^l instructions
    uint8_t exits[64];       // after 64 (from entries 0-63)
    uint8_t b0[64], b1[64];
    uint8_t attr[64], cl[64], cr[64], vl[64], vr[64], sl[64], sr[64];
    // lanes
    uint8_t pos[64], pn[64], excl[64], incl[64];
    uint8_t lcl[64], lcr[64], lvl[64], lvr[64];
    // map
    // Per output byte of pairs 0-127 (left, right, ...) from PRE on.
    alignas(64) uint8_t code[PRE + 256 + POST], value[PRE + 256 + POST];
    const uint8_t* base;
    uint64_t stops;
    uint64_t odds;      // lanes at odd positions that take a nibble
    unsigned u0, pend;  // entry position and the nibble pending there
    bool live;          // the window exists (inside the stream, before a band end)
    int carry;          // pairs of the window before still to write, before pair 0
};

// Stage 1: the window's tables.
CG_BLOCK_TARGET void stage_tables(Rec& r, const uint8_t* base, const __m512i colours) {
    r.base = base;
    const __m512i b0 = ldu(base), b1 = ldu(base + 64);
    st(r.b0, b0);
    st(r.b1, b1);
    const __mmask64 hi = _mm512_movepi8_mask(b0);
    const __m512i i0 = ld(PAT.iota[0]);
    const __m512i o1 = perm2(b0, _mm512_add_epi8(i0, set1(1)), b1);
    const __m512i o2 = perm2(b0, _mm512_add_epi8(i0, set1(2)), b1);
    constexpr __mmask64 INSIDE = (__mmask64{1} << WIN) - 1;
    const __m512i step = lut(OPS.step, b0, hi);
    const __m512i attr = _mm512_maskz_mov_epi8(INSIDE, lut(OPS.attr, b0, hi));
    st(r.attr, attr);
    st(r.cl, lut(OPS.code_l, b0, hi));
    st(r.cr, lut(OPS.code_r, b0, hi));
    const __m512i sl = lut(OPS.sel_l, b0, hi), sr = lut(OPS.sel_r, b0, hi);
    st(r.sl, sl);
    st(r.sr, sr);
    // Values with no nibble pending.
    const __m512i low4 = set1(0x0F), k30 = set1(0x30);
    const __m512i nl = _mm512_and_si512(o1, low4);
    const __m512i nh = _mm512_mask_blend_epi8(_mm512_test_epi8_mask(attr, set1(A_NIB_PAIR)),
                                              _mm512_and_si512(_mm512_srli_epi16(o1, 4), low4), nl);
    const __m512i il = _mm512_ternarylogic_epi32(sl, k30, nl, 0xEA);
    const __m512i ir = _mm512_ternarylogic_epi32(sr, k30, nh, 0xEA);
    st(r.vl, _mm512_mask_blend_epi8(_mm512_movepi8_mask(sl), perm(il, colours), o1));
    __m512i vr = _mm512_mask_blend_epi8(_mm512_movepi8_mask(sr), perm(ir, colours), o1);
    st(r.vr, _mm512_mask_blend_epi8(_mm512_test_epi8_mask(sr, set1(S_LIT2)), vr, o2));
    // Positions: past the window and at band ends and end marks they stay.
    __m512i n[2];
    const __m512i i1 = ld(PAT.iota[1]);
    n[0] = _mm512_add_epi8(i0, perm(ld(PAT.dup[0]), step));
    n[1] = _mm512_add_epi8(i1, perm(ld(PAT.dup[1]), step));
    constexpr __mmask64 OUT_HI = ~((__mmask64{1} << (UIN - 64)) - 1);
    n[1] = _mm512_mask_mov_epi8(n[1], OUT_HI, i1);
#pragma GCC unroll 8
    for (int l = 0; l < 6; ++l) {
        st(r.next[l][0], n[0]);
        st(r.next[l][1], n[1]);
        const __m512i n0 = perm2(n[0], n[0], n[1]), n1 = perm2(n[0], n[1], n[1]);
        n[0] = n0;
        n[1] = n1;
    }
    st(r.exits, n[0]);
}

// Stage 2: the instructions from the entry.
CG_BLOCK_TARGET void stage_lanes(Rec& r) {
    __m512i pos = set1(static_cast<int>(r.u0));
#pragma GCC unroll 8
    for (int b = 0; b < 6; ++b)
        pos = _mm512_mask2_permutex2var_epi8(ld(r.next[b][0]), pos, LANE_BIT[b], ld(r.next[b][1]));
    st(r.pos, pos);
    const __m512i at = _mm512_and_si512(_mm512_srli_epi16(pos, 1), set1(0x7F));
    const __m512i attr = perm(at, ld(r.attr));
    const __m512i np = _mm512_and_si512(attr, set1(A_PAIRS));
    st(r.lcl, perm(at, ld(r.cl)));
    st(r.lcr, perm(at, ld(r.cr)));
    r.odds = _mm512_test_epi8_mask(pos, set1(1)) & _mm512_test_epi8_mask(attr, set1(A_NIB_OP));
    // First pair of each: sums within qwords, then across.
    __m512i s = np;
    s = _mm512_adds_epu8(s, _mm512_maskz_slli_epi64(0xFF, s, 8));
    s = _mm512_adds_epu8(s, _mm512_maskz_slli_epi64(0xFF, s, 16));
    s = _mm512_adds_epu8(s, _mm512_maskz_slli_epi64(0xFF, s, 32));
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k)
        s = _mm512_adds_epu8(
            s, _mm512_maskz_permutexvar_epi8(QWORD_FROM[k], ld(PAT.qword_prev[k]), s));
    st(r.incl, s);
    st(r.excl, _mm512_sub_epi8(s, np));
    r.stops = _mm512_test_epi8_mask(attr, set1(A_STOP));
}

// Stage 2b: the values, with the pending nibble where the position is even.
CG_BLOCK_TARGET void stage_values(Rec& r, const __m512i colours) {
    const __m512i pos = ld(r.pos);
    const __m512i at = _mm512_and_si512(_mm512_srli_epi16(pos, 1), set1(0x7F));
    const __m512i attr = perm(at, ld(r.attr));
    __m512i vl = perm(at, ld(r.vl)), vr = perm(at, ld(r.vr));
    // The pending nibble: the operand of the last instruction at an odd
    // position before each (the parity turns even only at a nibble form).
    __m512i last = _mm512_maskz_mov_epi8(r.odds, _mm512_add_epi8(at, set1(1)));
    auto scan = [&](int k) CG_BLOCK_TARGET {
        last = _mm512_max_epu8(last,
                               _mm512_maskz_permutexvar_epi8(SHIFT_MASK[k], ld(PAT.back[k]), last));
    };
#pragma GCC unroll 8
    for (int k = 0; k < 6; ++k) scan(k);
    const __m512i ps = _mm512_maskz_permutexvar_epi8(SHIFT_MASK[0], ld(PAT.back[0]), last);
    const __m512i b0 = ld(r.b0), b1 = ld(r.b1);
    const __m512i pb = _mm512_mask_blend_epi8(
        _mm512_test_epi8_mask(ps, ps), set1(static_cast<int>(r.pend << 4)), perm2(b0, ps, b1));
    const __m512i pn = _mm512_and_si512(_mm512_srli_epi16(pb, 4), set1(0x0F));
    st(r.pn, pn);
    const __mmask64 fix =
        _mm512_testn_epi8_mask(pos, set1(1)) & _mm512_test_epi8_mask(attr, set1(A_NIB_PAIR));
    const __m512i k30 = set1(0x30);
    const __m512i sl = perm(at, ld(r.sl)), sr = perm(at, ld(r.sr));
    vl = _mm512_mask_mov_epi8(vl, fix, perm(_mm512_ternarylogic_epi32(sl, k30, pn, 0xEA), colours));
    vr = _mm512_mask_mov_epi8(vr, fix, perm(_mm512_ternarylogic_epi32(sr, k30, pn, 0xEA), colours));
    st(r.lvl, vl);
    st(r.lvr, vr);
}

// Stage 3: each output pair's instruction.
CG_BLOCK_TARGET void stage_map(Rec& r) {
    const __m512i excl = ld(r.excl);
    const __m512i cl = ld(r.lcl), cr = ld(r.lcr), vl = ld(r.lvl), vr = ld(r.lvr);
    // The second half only where a window writes more than 64 pairs.
    const int halves = r.incl[63] > 64 ? 2 : 1;
    for (int h = 0; h < halves; ++h) {
        const __m512i q = ld(PAT.iota[h]);
        __m512i inst = _mm512_setzero_si512();
#pragma GCC unroll 8
        for (int s = 32; s >= 1; s >>= 1) {
            const __m512i cand = _mm512_add_epi8(inst, set1(s));
            inst = _mm512_mask_mov_epi8(inst, _mm512_cmple_epu8_mask(perm(cand, excl), q), cand);
        }
        const __m512i pl = perm(inst, cl), pr = perm(inst, cr), ql = perm(inst, vl),
                      qr = perm(inst, vr);
        uint8_t* const c = r.code + PRE + 128 * h;
        uint8_t* const v = r.value + PRE + 128 * h;
        _mm512_storeu_si512(c, perm2(pl, ld(PAT.interleave[0]), pr));
        _mm512_storeu_si512(c + 64, perm2(pl, ld(PAT.interleave[1]), pr));
        _mm512_storeu_si512(v, perm2(ql, ld(PAT.interleave[0]), qr));
        _mm512_storeu_si512(v + 64, perm2(ql, ld(PAT.interleave[1]), qr));
    }
}

// One block of n pairs (up to 64) from pair p of the record at d; prior
// holds the 16 bytes before d.
CG_BLOCK_TARGET inline void block_out(const Rec& r, int p, unsigned n, uint8_t* d, __m512i& prior) {
    // Output byte j of the block is byte 2p + j of the pairs' bytes.
    const uint8_t* const cp = r.code + PRE + 2 * p;
    const uint8_t* const vp = r.value + PRE + 2 * p;
    const __m512i code[2] = {ldu(cp), ldu(cp + 64)};
    __m512i val[2] = {ldu(vp), ldu(vp + 64)};
    __m512i src[2];
    const __m512i far1[3] = {ldu(d - 642), ldu(d - 642 + 64), ldu(d - 642 + 128)};
    const __m512i far2[3] = {ldu(d - 1282), ldu(d - 1282 + 64), ldu(d - 1282 + 128)};
    const __m512i k16 = set1(16), low3 = set1(7), one = set1(1);
    const __m512i i0 = ld(PAT.iota[0]);
    __mmask64 old_any = 0;
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const __m512i j = ld(PAT.iota[h]);
        const __m512i c = code[h];
        const __mmask64 near = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(c, one), k16);
        src[h] = _mm512_mask_sub_epi8(j, near, j, c);
        const __m512i fi = _mm512_add_epi8(i0, _mm512_and_si512(c, low3));
        __m512i v = val[h];
        v = _mm512_mask_mov_epi8(v, _mm512_test_epi8_mask(c, set1(C_FAR1)),
                                 perm2(far1[h], fi, far1[h + 1]));
        v = _mm512_mask_mov_epi8(v, _mm512_test_epi8_mask(c, set1(C_FAR2)),
                                 perm2(far2[h], fi, far2[h + 1]));
        v = _mm512_mask_mov_epi8(v, _mm512_cmpeq_epi8_mask(c, set1(C_FAR3)),
                                 ldu(d - 2560 + 64 * h));
        v = _mm512_mask_mov_epi8(v, _mm512_cmpeq_epi8_mask(c, set1(C_FAR4)),
                                 ldu(d - 5120 + 64 * h));
        old_any |= _mm512_cmpeq_epi8_mask(c, set1(C_OLD));
        val[h] = v;
    }
    if (old_any) {
        for (int h = 0; h < 2; ++h)
            val[h] = _mm512_mask_mov_epi8(val[h], _mm512_cmpeq_epi8_mask(code[h], set1(C_OLD)),
                                          ldu(d + 64 * h));
    }
    // Bytes that copy one of the 16 before the block take it from prior
    // (their source, j - c, is below 0) and are then resolved.
    const __mmask64 from_prior = _mm512_movepi8_mask(src[0]);
    val[0] = _mm512_mask_permutexvar_epi8(val[0], from_prior, _mm512_add_epi8(src[0], k16), prior);
    src[0] = _mm512_mask_mov_epi8(src[0], from_prior, i0);
    // Pointer doubling. Only a left pixel reads the byte just before it
    // (P1), and the byte it reads, a right pixel, reads 2 or more back: a
    // chain from any of the block's 128 bytes makes at most 64 steps before
    // it meets a resolved byte, six rounds.
#pragma GCC unroll 8
    for (int k = 0; k < 6; ++k) {
        const __m512i v0 = perm2(val[0], src[0], val[1]), v1 = perm2(val[0], src[1], val[1]);
        const __m512i s0 = perm2(src[0], src[0], src[1]), s1 = perm2(src[0], src[1], src[1]);
        val[0] = v0;
        val[1] = v1;
        src[0] = s0;
        src[1] = s1;
    }
    const unsigned b = 2 * n;
    _mm512_mask_storeu_epi8(d, _bzhi_u64(~uint64_t{0}, b), val[0]);
    if (b > 64) _mm512_mask_storeu_epi8(d + 64, _bzhi_u64(~uint64_t{0}, b - 64), val[1]);
    // The last 16 bytes written (with those before the block for short ones).
    const __m512i t = _mm512_add_epi8(i0, set1(static_cast<int>(b)));
    if (b >= 16)
        prior = perm2(val[0], _mm512_sub_epi8(t, k16), val[1]);
    else
        prior = perm2(prior, _mm512_mask_add_epi8(t, _mm512_cmpge_epu8_mask(t, k16), t, set1(48)),
                      val[0]);
}

// How a window's output ended.
struct OutEnd {
    bool done;      // the whole window ran
    unsigned lane;  // else the first instruction not run
};

// Writes the pairs carried into r from the window before, if any.
CG_BLOCK_TARGET inline void flush_carry(Rec& r, uint8_t*& d, __m512i& prior) {
    if (r.carry == 0) return;
    block_out(r, -r.carry, static_cast<unsigned>(r.carry), d, prior);
    d += 2 * r.carry;
    r.carry = 0;
}

// Stage 4: the window's output, runs of pairs between skips and long copies.
// A last run shorter than a block is carried into next (when given) to start
// its first block there, instead of a block of its own.
CG_BLOCK_TARGET OutEnd stage_out(Rec& r, uint8_t*& d_io, __m512i& prior, const uint8_t* dhi,
                                 const uint8_t* end, Rec* next) {
    uint8_t* d = d_io;
    const unsigned total = r.incl[63];
    uint64_t stops = r.stops;
    int p = -r.carry;
    unsigned lane = 0;
    for (;;) {
        const unsigned k = stops ? static_cast<unsigned>(_tzcnt_u64(stops)) : 64;
        const int to = k < 64 ? r.excl[k] : static_cast<int>(total);
        // The run of pairs [p, to), instructions from lane on.
        if (to > p) {
            if (to > 128 || d + 2 * (to - p) > dhi) {
                // The pairs carried in were checked against dhi when carried.
                if (p < 0) flush_carry(r, d, prior);
                d_io = d;
                return {false, lane};
            }
            if (k == 64 && next && to - p < static_cast<int>(MAX_PAIRS)) {
                const uint8_t* c = r.code + PRE + 2 * to - 128;
                const uint8_t* v = r.value + PRE + 2 * to - 128;
                st(next->code, ldu(c));
                st(next->code + 64, ldu(c + 64));
                st(next->value, ldu(v));
                st(next->value + 64, ldu(v + 64));
                next->carry = to - p;
                r.carry = 0;
                d_io = d;
                return {true, 0};
            }
            for (int q = p; q < to; q += MAX_PAIRS) {
                const unsigned n = static_cast<unsigned>(
                    to - q < static_cast<int>(MAX_PAIRS) ? to - q : static_cast<int>(MAX_PAIRS));
                block_out(r, q, n, d, prior);
                d += 2 * n;
            }
            p = to;
            r.carry = 0;
        }
        if (k == 64) break;
        // A skip or a long copy.
        const unsigned u = r.pos[k];
        const uint8_t* q = r.base + (u >> 1);
        const unsigned op = *q;
        const bool has = !(u & 1);
        if (op == CG_OP_SKIP_PAIRS || op == CG_OP_SKIP) {
            const unsigned n = op == CG_OP_SKIP ? q[1] | q[2] << 8 : 2u * q[1];
            if (static_cast<ptrdiff_t>(n) > dhi - d) {
                d_io = d;
                return {false, k};
            }
            d += n;
        } else {
            const unsigned m = op % 13;
            const uint32_t operand = m < 10   ? (has ? r.pn[k] : q[1] & 15u)
                                     : m < 12 ? q[1]
                                              : static_cast<uint32_t>(q[1] | q[2] << 8);
            const uint32_t len = 2 * cg_copy_pairs(m, operand);
            if (len > static_cast<size_t>(end - d) || d > dhi) {
                d_io = d;
                return {false, k};
            }
            cg_copy_back_any(d, CG_COPY_DISTANCE[op / 13], len);
            d += len;
        }
        prior = _mm512_maskz_loadu_epi8(0xFFFF, d - 16);
        stops &= stops - 1;
        lane = k + 1;
    }
    d_io = d;
    return {true, 0};
}

// The byte of the last nibble operand read at an odd position, 0 for none.
inline unsigned last_operand(const Rec& r) {
    if (!r.odds) return 0;
    return (r.pos[63 - __builtin_clzll(r.odds)] >> 1) + 1u;
}

}  // namespace

bool cg_block_available() {
    static const bool ok = __builtin_cpu_supports("avx512f") &&
                           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
    return ok;
}

CG_BLOCK_TARGET bool cg_block_run(const uint8_t* colours_ab, const uint8_t*& p_io, uint8_t*& d_io,
                                  unsigned& nib_io, const uint8_t* dhi, const uint8_t* start,
                                  const uint8_t* end, const uint8_t* stream_end) {
    uint8_t* d = d_io;
    if (stream_end - p_io < 128 || d - start < CG_BLOCK_BACK || d > dhi) return false;
    const __m512i colours = _mm512_maskz_loadu_epi8(0xFFFFFFFF, colours_ab);
    Rec ring[RING];
    const uint8_t* const base0 = p_io;
    auto loadable = [&](unsigned w) { return stream_end - (base0 + WIN * w) >= 128; };
    // Windows w: tables made for w < made, lanes for w < laned, values for
    // w < valued, map for w < mapped.
    unsigned made = 0, laned = 0, valued = 0, mapped = 0;
    auto make = [&]() CG_BLOCK_TARGET {
        Rec& r = ring[made % RING];
        r.base = base0 + WIN * made;
        r.live = loadable(made);
        r.carry = 0;
        if (r.live) stage_tables(r, base0 + WIN * made, colours);
        ++made;
    };
    auto lanes = [&]() CG_BLOCK_TARGET {
        Rec& r = ring[laned % RING];
        if (laned == 0) {
            r.u0 = 1 - (nib_io >> 4);
            r.pend = nib_io & 15;
        } else if (const Rec& prev = ring[(laned - 1) % RING]; !prev.live) {
            r.live = false;
        } else {
            const unsigned exit = prev.exits[prev.u0];
            r.live = r.live && exit >= UIN;
            const unsigned src = last_operand(prev);
            r.u0 = exit - UIN;
            r.pend = src ? prev.base[src] >> 4 : prev.pend;
        }
        if (r.live) stage_lanes(r);
        ++laned;
    };
    auto values = [&]() CG_BLOCK_TARGET {
        Rec& r = ring[valued % RING];
        if (r.live) stage_values(r, colours);
        ++valued;
    };
    auto map = [&]() CG_BLOCK_TARGET {
        Rec& r = ring[mapped % RING];
        if (r.live) stage_map(r);
        ++mapped;
    };
    make();
    make();
    lanes();
    make();
    lanes();
    values();
    make();
    lanes();
    values();
    map();
    __m512i prior = _mm512_maskz_loadu_epi8(0xFFFF, d - 16);
    unsigned w = 0, stops = 0;
    for (;; ++w) {
        make();
        lanes();
        values();
        map();
        Rec& r = ring[w % RING];
        if (!r.live) break;
        // Where blocks are short (skips and long copies between runs of a
        // few pairs, as in flat art), the walk is faster: hand back after
        // this window.
        stops += static_cast<unsigned>(__builtin_popcountll(r.stops));
        bool dense = false;
        if ((w & (DENSITY_WINDOWS - 1)) == DENSITY_WINDOWS - 1) {
            dense = stops > DENSITY_STOPS;
            stops = 0;
        }
        // Pairs are carried only into a window that will run its output: a
        // live one after a window that does not hand back (not at a band end
        // or the end mark, not dense).
        Rec& nx = ring[(w + 1) % RING];
        const bool carry = nx.live && r.exits[r.u0] >= UIN && !dense;
        const OutEnd e = stage_out(r, d, prior, dhi, end, carry ? &nx : nullptr);
        if (!e.done) {
            const unsigned u = r.pos[e.lane];
            p_io = r.base + (u >> 1);
            nib_io = (u & 1) ? 0 : 0x10 | r.pn[e.lane];
            d_io = d;
            return false;
        }
        if (r.exits[r.u0] < UIN) {
            // A band end or the end mark: the caller's.
            const unsigned u = r.exits[r.u0];
            const unsigned src = last_operand(r);
            p_io = r.base + (u >> 1);
            nib_io = (u & 1) ? 0 : 0x10 | (src ? r.base[src] >> 4 : r.pend);
            d_io = d;
            return false;
        }
        if (d > dhi || dense) {
            // No pairs are carried here: not when dense, and carried ones
            // were checked to fit below dhi.
            const Rec& n = nx;
            p_io = n.base + (n.u0 >> 1);
            nib_io = (n.u0 & 1) ? 0 : 0x10 | n.pend;
            d_io = d;
            return dense;
        }
    }
    // The stream's last bytes: from the window that did not run (its entry
    // is known: the window before it ran to its end).
    if (w == 0) return false;
    const Rec& r = ring[w % RING];
    p_io = r.base + (r.u0 >> 1);
    nib_io = (r.u0 & 1) ? 0 : 0x10 | r.pend;
    d_io = d;
    return false;
}

#else

bool cg_block_available() {
    return false;
}

bool cg_block_run(const uint8_t*, const uint8_t*&, uint8_t*&, unsigned&, const uint8_t*,
                  const uint8_t*, const uint8_t*, const uint8_t*) {
    return false;
}

#endif

bool cg_block_enabled() {
    return block_on && cg_block_available();
}

bool cg_block_set(bool on) {
    if (on && !cg_block_available()) return false;
    block_on = on;
    return true;
}
