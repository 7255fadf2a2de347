// The CG decoder: one linear walk through the frame buffer in five bands.
//
// Three levels. Well inside the buffer and the stream, the fast path runs
// every instruction but band ends and the end mark: with AVX-512 the block
// path (cg_block.cpp) first, whole windows of the stream at a time, and the
// walk (cg_fast.cpp) where it hands back, a chunk of the stream at a time,
// from one instruction to the next through tables filled ahead. Near the
// buffer's end and in the stream's last bytes, a loop without jumps between
// handlers runs the instructions that write one pair (every pair form, the
// single-pixel forms and the one-pair copies, selected by a table of sources
// per opcode) and the copies of 2 to 8 pairs from 16 or more bytes back;
// everything else (longer copies, copies from 2, 4 or 8 bytes back, skips,
// band ends, and any instruction at the buffer's edge) goes through the
// 256-entry handler table, one handler per opcode, and back to the loops.
//
// Safety: the stream and the buffer are untrusted. Each instruction checks
// once whether everything it reads and writes lies inside the buffer
// [frame_buffer, frame_buffer + frame_buffer_bytes); if so it runs on the
// fast path with word moves, otherwise pixel by pixel, reading 0 outside the
// buffer and writing nothing there. The instructions are read from the
// stream itself while more than 16 bytes remain, and the last ones from a
// padded copy of the tail, so that no read leaves the stream; an instruction
// whose operands run past the end ends the picture as 0xFE does.
#include <cstring>

#include "picture/cg.h"
#include "picture/cg_block.h"
#include "picture/cg_copy.h"
#include "picture/cg_fast.h"
#include "picture/cg_opcodes.h"
#include "picture/cg_pairs.h"
#include "picture/frame_buffer.h"
#include "picture/word_access.h"

#define CG_LIKELY(x) __builtin_expect(!!(x), 1)
#define CG_UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace {

constexpr size_t BLOCK_PAUSE_MIN = 1024, BLOCK_PAUSE_MAX = 262144;
// Shorter streams (small pictures) take the walk: the block path's start
// costs more than it saves there.
constexpr size_t BLOCK_MIN_STREAM = 4096;

// The pair-like instructions (every opcode that writes one pair from
// single-byte sources: the pair forms, the single-pixel forms and the
// one-pair copies) run through one branch-free path. Each pixel is a load
// from either the buffer (dest + off) or the value table: A at 0, B at 16
// and the instruction's two operand bytes at 32, indexed by off plus a field
// of the index word (the nibble at bit 0, the byte's low half at 4, its high
// half at 8, zero at 12).
enum : uint8_t { F_PAIR = 1, F_NIBBLE = 2, F_COPY = 4 };
struct Desc {
    int64_t mask[2] = {};   // per pixel: all ones for the buffer, 0 for the value table
    int16_t off[2] = {};    // per pixel: buffer offset, or value table base
    uint8_t shift[2] = {};  // per pixel: index word field (12 gives 0)
    uint16_t back = 0;      // bytes behind dest the instruction reads
    uint8_t size = 0;       // operand bytes read (given the nibble state)
    uint8_t flags = 0;      // F_PAIR, F_NIBBLE, F_COPY (a copy of 2 to 8 pairs)
    uint8_t len = 0;        // bytes written (pairs and short copies)
    uint8_t pad[5] = {};
};

// Per (nibble pending) * 256 + opcode.
struct DescTable {
    Desc v[512];
    constexpr DescTable() : v() {
        for (unsigned has = 0; has < 2; ++has)
            for (unsigned op = 0; op < 256; ++op) {
                Desc& e = v[has * 256 + op];
                switch (cg_operand(op)) {
                    case CG_NONE:
                        break;
                    case CG_NIBBLE:
                        e.size = has ? 0 : 1;
                        e.flags |= F_NIBBLE;
                        break;
                    case CG_BYTE:
                        e.size = 1;
                        break;
                    case CG_WORD:
                        e.size = 2;
                        break;
                }
                if (op < CG_OP_PAIRS && op / 13 >= 3 && op % 13 > 0 && op % 13 < 8) {
                    e.flags |= F_COPY;
                    e.len = static_cast<uint8_t>(2 * (op % 13 + 1));
                    e.back = static_cast<uint16_t>(CG_COPY_DISTANCE[op / 13]);
                    continue;
                }
                Source l{}, r{};
                if (!pair_sources(op, l, r)) continue;
                e.flags |= F_PAIR;
                e.len = 2;
                e.off[0] = l.off;
                e.off[1] = r.off;
                int back = 0;
                for (int i = 0; i < 2; ++i) {
                    Source s = i ? r : l;
                    bool frame = s.shift == 0xFF;
                    e.mask[i] = frame ? -1 : 0;
                    e.shift[i] = frame ? 12 : s.shift;
                    if (frame && -s.off > back) back = -s.off;
                }
                e.back = static_cast<uint16_t>(back);
            }
    }
};
constexpr DescTable DESC_TABLE;
static_assert(sizeof(Desc) == 32);

}  // namespace

int cg_decode(int32_t x, int32_t y, const uint8_t* stream, size_t size) {
    if (stream == nullptr || size < 32) return 0;
    uint8_t ta[16], tb[16];
    std::memcpy(ta, stream, 16);
    std::memcpy(tb, stream + 16, 16);

    uint8_t* const fb = frame_buffer;
    const int64_t bytes = fb ? static_cast<int64_t>(frame_buffer_bytes) : 0;
    // The instructions are read straight from the stream while more than
    // TAIL bytes remain (no instruction is longer than 3 bytes); the last
    // ones from a copy padded with 0xFE, so that operand reads never leave
    // it and a missing opcode reads as the end of the picture.
    constexpr size_t TAIL = 16;
    uint8_t tail[2 * TAIL];
    const uint8_t* p = stream + 32;
    const uint8_t* end = stream + size;
    const uint8_t* guard = size - 32 > TAIL ? end - TAIL : p;
    bool in_tail = false;
    // A, B and the current instruction's two operand bytes.
    uint8_t values[48];
    std::memcpy(values, stream, 32);

    // The fast path runs instructions that start at least 48 bytes before
    // the stream's end, with dest from 5120 bytes in to 32 before the end.
    CgChunk& chunk = cg_fast_state();
    cg_fast_begin(chunk, ta, tb);
    const uint8_t* const fast_end = size - 32 > 48 ? end - 48 : p;
    const int64_t fast_hi = bytes - 32;

    // After the block path hands back because its blocks are short, the
    // walk covers block_pause stream bytes before blocks are tried again
    // (twice as many each time).
    const bool blocks = size >= BLOCK_MIN_STREAM && cg_block_enabled();
    size_t block_resume = 0;  // stream offset
    size_t block_pause = BLOCK_PAUSE_MIN;

    int64_t band = static_cast<int64_t>(y) * FB_PITCH + x;
    int64_t d = band;
    int bands = CG_BANDS;
    unsigned nib = 0;  // 0x10 | the pending high nibble, or 0 when the buffer is empty

    // Within [safe_lo, safe_hi] every instruction of the loop reads and
    // writes inside the buffer (reads reach at most 5120 bytes back, writes
    // 16 ahead); elsewhere the loop checks each one.
    const int64_t safe_lo = CG_COPY_DISTANCE[15];
    const int64_t safe_hi = bytes - 16;
    auto inside = [&](int64_t o) {
        return static_cast<uint64_t>(o) < static_cast<uint64_t>(bytes);
    };
    auto get = [&](int64_t o) -> uint8_t { return inside(o) ? fb[o] : 0; };
    auto put = [&](int64_t o, uint8_t v) {
        if (inside(o)) fb[o] = v;
    };
    // Without a branch: the pending nibble, or the low half of the next byte
    // (which may be read even when not used: more bytes follow, or padding).
    auto nibble = [&]() -> unsigned {
        unsigned b = *p;
        unsigned has = nib >> 4;
        unsigned v = has ? (nib & 15) : (b & 15);
        nib = has ? 0 : (0x10 | (b >> 4));
        p += has ^ 1;
        return v;
    };
    // A pair from sources at most `back` bytes behind dest. f(read) gives
    // the left pixel in the low byte and the right one in the high byte.
    auto pair = [&](int64_t back, auto f) __attribute__((always_inline)) {
        if (CG_LIKELY(d >= back && d + 2 <= bytes)) {
            uint8_t* w = fb + d;
            unsigned v = f([w](int k) -> unsigned { return w[k]; });
            w[0] = static_cast<uint8_t>(v);
            w[1] = static_cast<uint8_t>(v >> 8);
        } else {
            unsigned v = f([&](int k) -> unsigned { return get(d + k); });
            put(d, static_cast<uint8_t>(v));
            put(d + 1, static_cast<uint8_t>(v >> 8));
        }
        d += 2;
    };
    // Copies from outside or across the buffer's edge: only the part inside
    // the buffer can change anything.
    auto copy_clipped = [&](uint32_t dist, uint32_t len) {
        int64_t from = d > 0 ? d : 0;
        int64_t to = d + len < bytes ? d + len : bytes;
        for (int64_t o = from; o < to; ++o) fb[o] = get(o - dist);
    };

// Back to the loop top, which reads the next opcode.
#define NEXT() goto next
#define ENDED() \
    if (CG_UNLIKELY(p > end)) return 0
#define P2 rd(-2)
#define P1 rd(-1)
#define U rd(-FB_PITCH)
#define UR rd(1 - FB_PITCH)
#define LR(l, r) ((l) | ((r) << 8))
#define PAIR(op, back, l, r)                                                              \
    op_##op : pair(back, [&]([[maybe_unused]] auto rd) -> unsigned { return LR(l, r); }); \
    NEXT();
#define PAIR_NIB(op, back, l, r)                                                    \
    op_##op : {                                                                     \
        unsigned n = nibble();                                                      \
        ENDED();                                                                    \
        pair(back, [&]([[maybe_unused]] auto rd) -> unsigned { return LR(l, r); }); \
    }                                                                               \
    NEXT();
#define PAIR_LIT(op, back, l, r)                                                    \
    op_##op : {                                                                     \
        unsigned lit = *p++;                                                        \
        ENDED();                                                                    \
        pair(back, [&]([[maybe_unused]] auto rd) -> unsigned { return LR(l, r); }); \
    }                                                                               \
    NEXT();
// One copy opcode: group g (distance), member m (length form).
#define COPY(g, m)                                          \
    copy_##g##_##m : {                                      \
        constexpr uint32_t dist = CG_COPY_DISTANCE[g];      \
        uint32_t operand = 0;                               \
        if constexpr (m >= 8 && m < 10) {                   \
            operand = nibble();                             \
        } else if constexpr (m >= 10 && m < 12) {           \
            operand = *p++;                                 \
        } else if constexpr (m == 12) {                     \
            operand = p[0] | (p[1] << 8);                   \
            p += 2;                                         \
        }                                                   \
        const uint32_t len = 2 * cg_copy_pairs(m, operand); \
        if constexpr (m >= 8) ENDED();                      \
        if (CG_LIKELY(d >= dist && d + len <= bytes))       \
            cg_copy_back<dist>(fb + d, len);                \
        else                                                \
            copy_clipped(dist, len);                        \
        d += len;                                           \
    }                                                       \
    NEXT();
#define COPY_GROUP(g) \
    COPY(g, 0)        \
    COPY(g, 1)        \
    COPY(g, 2)        \
    COPY(g, 3)        \
    COPY(g, 4)        \
    COPY(g, 5) COPY(g, 6) COPY(g, 7) COPY(g, 8) COPY(g, 9) COPY(g, 10) COPY(g, 11) COPY(g, 12)
#define COPY_LABELS(g)                                                                  \
    &&copy_##g##_0, &&copy_##g##_1, &&copy_##g##_2, &&copy_##g##_3, &&copy_##g##_4,     \
        &&copy_##g##_5, &&copy_##g##_6, &&copy_##g##_7, &&copy_##g##_8, &&copy_##g##_9, \
        &&copy_##g##_10, &&copy_##g##_11, &&copy_##g##_12

    static const void* const table[256] = {
        COPY_LABELS(0),  COPY_LABELS(1),  COPY_LABELS(2),  COPY_LABELS(3),  COPY_LABELS(4),
        COPY_LABELS(5),  COPY_LABELS(6),  COPY_LABELS(7),  COPY_LABELS(8),  COPY_LABELS(9),
        COPY_LABELS(10), COPY_LABELS(11), COPY_LABELS(12), COPY_LABELS(13), COPY_LABELS(14),
        COPY_LABELS(15), &&op_D0,         &&op_D1,         &&op_D2,         &&op_D3,
        &&op_D4,         &&op_D5,         &&op_D6,         &&op_D7,         &&op_D8,
        &&op_D9,         &&op_DA,         &&op_DB,         &&op_DC,         &&op_DD,
        &&op_DE,         &&op_DF,         &&op_E0,         &&op_E1,         &&op_E2,
        &&op_E3,         &&op_E4,         &&op_E5,         &&op_E6,         &&op_E7,
        &&op_E8,         &&op_E9,         &&op_EA,         &&op_EB,         &&op_EC,
        &&op_ED,         &&op_EE,         &&op_EF,         &&op_F0,         &&op_F1,
        &&op_F2,         &&op_F3,         &&op_F4,         &&op_F5,         &&op_F6,
        &&op_F7,         &&op_F8,         &&op_F9,         &&op_FA,         &&op_FB,
        &&op_FC,         &&op_FD,         &&op_FE,         &&op_FF,
    };

next:
    if (!in_tail && d >= 0 && d <= fast_hi) {
        // Well inside the buffer and the stream: the fast path, a chunk of
        // the stream at a time.
        // With the block path, the walk runs only where blocks cannot: up
        // to where they can reach back far enough, the stream's last bytes,
        // and what stops a block.
        const int64_t block_hi =
            bytes - CG_BLOCK_AHEAD < fast_hi ? bytes - CG_BLOCK_AHEAD : fast_hi;
        for (;;) {
            if (blocks && d >= CG_BLOCK_BACK && static_cast<size_t>(p - stream) >= block_resume) {
                // A band end or the end mark: straight to its handler.
                if (p < end && *p >= CG_OP_END) break;
                uint8_t* w = fb + d;
                if (cg_block_run(values, p, w, nib, fb + block_hi, fb, fb + bytes, end)) {
                    block_resume = static_cast<size_t>(p - stream) + block_pause;
                    if (block_pause < BLOCK_PAUSE_MAX) block_pause *= 2;
                }
                d = w - fb;
                if (p < end && *p >= CG_OP_END) break;
            }
            if (p < chunk.base || p >= chunk.base + chunk.bytes) {
                if (p >= fast_end) break;
                const size_t left = static_cast<size_t>(fast_end - p);
                cg_fast_chunk(chunk, p, static_cast<uint32_t>(left < CG_CHUNK ? left : CG_CHUNK));
            }
            // Near the buffer's start the walk stops where blocks can begin
            // (never past fast_hi: the buffer may be smaller than that).
            const bool edge = blocks && d < CG_BLOCK_BACK && CG_BLOCK_BACK < fast_hi;
            uint8_t* w = fb + d;
            cg_fast_run(chunk, p, w, nib, fb + (edge ? CG_BLOCK_BACK : fast_hi), fb, fb + bytes);
            d = w - fb;
            if (edge && d >= CG_BLOCK_BACK) continue;
            if (p < chunk.base + chunk.bytes || d > fast_hi) break;
        }
    }
    {
        // The pair-like instructions, in a loop of their own with the state in
        // fresh locals, without branches but the loop's own.
        const uint8_t* q = p;
        int64_t dq = d;
        unsigned nq = nib;
        const intptr_t to_fb = reinterpret_cast<intptr_t>(fb) - reinterpret_cast<intptr_t>(values);
        const intptr_t base = reinterpret_cast<intptr_t>(values);
        while (CG_LIKELY(q < guard)) {
            const unsigned has = nq >> 4;
            const Desc& e = DESC_TABLE.v[has * 256 + *q];
            if (CG_UNLIKELY(!(e.flags & (F_PAIR | F_COPY)))) break;
            if (CG_UNLIKELY(dq < safe_lo || dq > safe_hi) && (dq < e.back || dq + e.len > bytes))
                break;
            const uint8_t* next_q = q + 1 + e.size;
            if (e.flags & F_COPY) {
                // 2 to 8 pairs from at least 16 bytes behind: two overlapping
                // moves, source and destination apart.
                uint8_t* w = fb + dq;
                const uint8_t* r = w - e.back;
                const uint32_t len = e.len;
                if (len >= 8) {
                    uint64_t a = load64(r), b = load64(r + len - 8);
                    store64(w, a);
                    store64(w + len - 8, b);
                } else {
                    uint32_t a, b;
                    std::memcpy(&a, r, 4);
                    std::memcpy(&b, r + len - 4, 4);
                    std::memcpy(w, &a, 4);
                    std::memcpy(w + len - 4, &b, 4);
                }
                dq += len;
                q = next_q;
                continue;
            }
            const unsigned b0 = q[1];
            values[32] = static_cast<uint8_t>(b0);
            values[33] = q[2];
            const unsigned keep = has - 1;  // all ones when no nibble is pending
            const unsigned n = ((nq & 15) & ~keep) | ((b0 & 15) & keep);
            const unsigned word = n | ((b0 & 15) << 4) | ((b0 >> 4) << 8);
            const unsigned takes = -((e.flags >> 1) & 1u);
            const unsigned after = (0x10 | (b0 >> 4)) & keep;
            nq ^= (nq ^ after) & takes;
            const intptr_t at = to_fb + dq;
            // Each source is a byte of `values` or of the frame: chosen by masking the
            // distance between the two, added as an integer so that no pointer is
            // formed outside the object it points into.
            const uint8_t* al = reinterpret_cast<const uint8_t*>(
                base + (at & e.mask[0]) + e.off[0] + ((word >> e.shift[0]) & 15));
            const uint8_t* ar = reinterpret_cast<const uint8_t*>(
                base + (at & e.mask[1]) + e.off[1] + ((word >> e.shift[1]) & 15));
            const uint16_t v = static_cast<uint16_t>(*al | (*ar << 8));
            std::memcpy(fb + dq, &v, 2);
            dq += 2;
            q = next_q;
        }
        p = q;
        d = dq;
        nib = nq;
    }
    if (CG_UNLIKELY(p >= guard) && !in_tail) {
        // Within TAIL bytes of the end: go on in the padded copy. The loop
        // takes the instructions that end inside it (so it needs no end
        // check), the handlers the last two bytes.
        size_t rest = static_cast<size_t>(end - p);
        std::memcpy(tail, p, rest);
        std::memset(tail + rest, CG_OP_END, sizeof tail - rest);
        p = tail;
        end = tail + rest;
        guard = rest > 2 ? end - 2 : tail;
        in_tail = true;
        goto next;
    }
    {
        const unsigned op = *p++;
        goto* table[op];
    }

    COPY_GROUP(0)
    COPY_GROUP(1)
    COPY_GROUP(2)
    COPY_GROUP(3)
    COPY_GROUP(4)
    COPY_GROUP(5)
    COPY_GROUP(6)
    COPY_GROUP(7)
    COPY_GROUP(8)
    COPY_GROUP(9)
    COPY_GROUP(10)
    COPY_GROUP(11)
    COPY_GROUP(12)
    COPY_GROUP(13)
    COPY_GROUP(14)
    COPY_GROUP(15)

    PAIR(D0, 2, P2, P2)
    PAIR(D1, 1, P1, P1)
    PAIR(D2, 2, P1, P2)
    PAIR_NIB(D3, 2, P2, ta[n])
    PAIR_NIB(D4, 2, P2, tb[n])
    PAIR_LIT(D5, 2, P2, lit)
    PAIR_NIB(D6, 1, P1, ta[n])
    PAIR_NIB(D7, 1, P1, tb[n])
    PAIR_LIT(D8, 1, P1, lit)
    PAIR_NIB(D9, 1, ta[n], P1)
    PAIR_NIB(DA, 1, tb[n], P1)
    PAIR_LIT(DB, 1, lit, P1)
    PAIR_NIB(DC, 2, ta[n], P2)
    PAIR_NIB(DD, 2, tb[n], P2)
    PAIR_LIT(DE, 2, lit, P2)
    PAIR(DF, FB_PITCH, U, U)
    PAIR(E0, FB_PITCH, UR, UR)
    PAIR(E1, FB_PITCH, UR, U)
    PAIR_NIB(E2, FB_PITCH, U, ta[n])
    PAIR_NIB(E3, FB_PITCH, U, tb[n])
    PAIR_LIT(E4, FB_PITCH, U, lit)
    PAIR_NIB(E5, FB_PITCH, UR, ta[n])
    PAIR_NIB(E6, FB_PITCH, UR, tb[n])
    PAIR_LIT(E7, FB_PITCH, UR, lit)
    PAIR_NIB(E8, FB_PITCH, ta[n], UR)
    PAIR_NIB(E9, FB_PITCH, tb[n], UR)
    PAIR_LIT(EA, FB_PITCH, lit, UR)
    PAIR_NIB(EB, FB_PITCH, ta[n], U)
    PAIR_NIB(EC, FB_PITCH, tb[n], U)
    PAIR_LIT(ED, FB_PITCH, lit, U)
    PAIR_LIT(EE, 0, ta[lit & 15], ta[lit >> 4])
    PAIR_LIT(EF, 0, tb[lit & 15], ta[lit >> 4])
    PAIR_LIT(F0, 0, ta[lit & 15], tb[lit >> 4])
    PAIR_LIT(F1, 0, tb[lit & 15], tb[lit >> 4])
    PAIR_NIB(FB, 0, ta[n], ta[n])
    PAIR_NIB(FC, 0, tb[n], tb[n])
    PAIR_LIT(FD, 0, lit, lit)

op_F2 : {
    unsigned v = p[0] | (p[1] << 8);
    p += 2;
    ENDED();
    pair(0, [&](auto) -> unsigned { return v; });
}
    NEXT();
op_F3 : {
    unsigned n = *p++;
    ENDED();
    d += 2 * static_cast<int64_t>(n);
}
    NEXT();
op_F4 : {
    unsigned w = p[0] | (p[1] << 8);
    p += 2;
    ENDED();
    d += w;
}
    NEXT();
op_F5 : {
    unsigned n = nibble();
    ENDED();
    put(d, ta[n]);
    d += 2;
}
    NEXT();
op_F6 : {
    unsigned n = nibble();
    ENDED();
    put(d, tb[n]);
    d += 2;
}
    NEXT();
op_F7 : {
    unsigned lit = *p++;
    ENDED();
    put(d, static_cast<uint8_t>(lit));
    d += 2;
}
    NEXT();
op_F8 : {
    unsigned n = nibble();
    ENDED();
    put(d + 1, ta[n]);
    d += 2;
}
    NEXT();
op_F9 : {
    unsigned n = nibble();
    ENDED();
    put(d + 1, tb[n]);
    d += 2;
}
    NEXT();
op_FA : {
    unsigned lit = *p++;
    ENDED();
    put(d + 1, static_cast<uint8_t>(lit));
    d += 2;
}
    NEXT();
op_FE:
    return 0;
op_FF:
    if (--bands == 0) return p < end ? *p : 0;
    nib = 0;
    band += static_cast<int64_t>(CG_BAND_ROWS) * FB_PITCH;
    d = band;
    NEXT();

#undef NEXT
#undef ENDED
#undef P2
#undef P1
#undef U
#undef UR
#undef LR
#undef PAIR
#undef PAIR_NIB
#undef PAIR_LIT
#undef COPY
#undef COPY_GROUP
#undef COPY_LABELS
}
