// The CG decoder: one linear walk through the frame buffer in five bands.
//
// Safety: the stream and the buffer are untrusted. Each instruction checks
// once whether everything it reads and writes lies inside the buffer
// [frame_buffer, frame_buffer + frame_buffer_bytes); if so it runs on the
// fast path with word moves, otherwise pixel by pixel, reading 0 outside the
// buffer and writing nothing there. Near the end of the stream the last bytes
// are moved into a small padded copy so that operand reads never leave it; an
// instruction whose operands run past the end ends the picture as 0xFE does.
#include <cstring>

#include "picture/cg.h"
#include "picture/cg_opcodes.h"
#include "picture/frame_buffer.h"

#define CG_LIKELY(x) __builtin_expect(!!(x), 1)
#define CG_UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace {

inline void move2(uint8_t* dst, const uint8_t* src) {
    uint16_t v;
    std::memcpy(&v, src, 2);
    std::memcpy(dst, &v, 2);
}

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void store64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}

// Copies len (even) bytes from w - dist to w in increasing address order,
// everything inside the buffer.
inline void copy_back(uint8_t* w, uint32_t dist, uint32_t len) {
    const uint8_t* r = w - dist;
    if (len <= dist) {
        // Source and destination do not overlap.
        if (len <= 8) {
            if (len >= 4) {
                uint32_t a, b;
                std::memcpy(&a, r, 4);
                std::memcpy(&b, r + len - 4, 4);
                std::memcpy(w, &a, 4);
                std::memcpy(w + len - 4, &b, 4);
            } else if (len == 2) {
                move2(w, r);
            }
            return;
        }
        if (len <= 32) {
            uint64_t a = load64(r), b = load64(r + len - 8);
            if (len > 16) {
                uint64_t c = load64(r + 8), e = load64(r + len - 16);
                store64(w + 8, c);
                store64(w + len - 16, e);
            }
            store64(w, a);
            store64(w + len - 8, b);
            return;
        }
        std::memcpy(w, r, len);
        return;
    }
    if (dist <= 8) {
        // A run repeating with period 2, 4 or 8: build eight bytes of it.
        uint64_t pattern;
        if (dist == 2) {
            uint16_t v;
            std::memcpy(&v, r, 2);
            pattern = v * 0x0001000100010001ull;
        } else if (dist == 4) {
            uint32_t v;
            std::memcpy(&v, r, 4);
            pattern = v * 0x0000000100000001ull;
        } else {
            pattern = load64(r);
        }
        uint32_t i = 0;
        for (; i + 8 <= len; i += 8) store64(w + i, pattern);
        if (len - i >= 4) {
            uint32_t v = static_cast<uint32_t>(pattern);
            std::memcpy(w + i, &v, 4);
            pattern >>= 32;
            i += 4;
        }
        if (i < len) {
            uint16_t v = static_cast<uint16_t>(pattern);
            std::memcpy(w + i, &v, 2);
        }
        return;
    }
    // Longer periods: copy whole periods, doubling the copied stretch.
    uint32_t done = 0;
    while (done < len) {
        uint32_t n = dist + done;
        if (n > len - done) n = len - done;
        std::memcpy(w + done, r, n);
        done += n;
    }
}

}  // namespace

int cg_decode(int32_t x, int32_t y, const uint8_t* stream, size_t size) {
    if (stream == nullptr || size < 32) return 0;
    uint8_t ta[16], tb[16];
    std::memcpy(ta, stream, 16);
    std::memcpy(tb, stream + 16, 16);

    uint8_t* const fb = frame_buffer;
    const int64_t bytes = fb ? static_cast<int64_t>(frame_buffer_bytes) : 0;
    const uint8_t* p = stream + 32;
    const uint8_t* end = stream + size;
    uint8_t pad[8];
    bool padded = false;

    int64_t band = static_cast<int64_t>(y) * FB_PITCH + x;
    int64_t d = band;
    int bands = CG_BANDS;
    int nib = -1;  // the pending high nibble, or -1 when the buffer is empty

    auto inside = [&](int64_t o) {
        return static_cast<uint64_t>(o) < static_cast<uint64_t>(bytes);
    };
    auto get = [&](int64_t o) -> uint8_t { return inside(o) ? fb[o] : 0; };
    auto put = [&](int64_t o, uint8_t v) {
        if (inside(o)) fb[o] = v;
    };
    auto nibble = [&]() -> int {
        if (nib >= 0) {
            int v = nib;
            nib = -1;
            return v;
        }
        uint8_t b = *p++;
        nib = b >> 4;
        return b & 15;
    };
    // A pair from sources at most `back` bytes behind dest. f(read) gives
    // the left pixel in the low byte and the right one in the high byte.
    auto pair = [&](int64_t back, auto f) {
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
    auto copy = [&](uint32_t dist, uint32_t len) {
        if (CG_LIKELY(d >= dist && d + len <= bytes)) {
            copy_back(fb + d, dist, len);
        } else {
            // Only the part inside the buffer can change anything.
            int64_t from = d > 0 ? d : 0;
            int64_t to = d + len < bytes ? d + len : bytes;
            for (int64_t o = from; o < to; ++o) fb[o] = get(o - dist);
        }
        d += len;
    };

#define ENDED() \
    if (CG_UNLIKELY(p > end)) return 0
#define P2 rd(-2)
#define P1 rd(-1)
#define U rd(-FB_PITCH)
#define UR rd(1 - FB_PITCH)
#define LR(l, r) ((l) | ((r) << 8))
#define PAIR(back, l, r) pair(back, [&]([[maybe_unused]] auto rd) -> unsigned { return LR(l, r); })
#define PAIR_NIB(back, l, r)                                                        \
    {                                                                               \
        unsigned n = static_cast<unsigned>(nibble());                               \
        ENDED();                                                                    \
        pair(back, [&]([[maybe_unused]] auto rd) -> unsigned { return LR(l, r); }); \
    }
#define PAIR_LIT(back, l, r)                                                        \
    {                                                                               \
        unsigned lit = *p++;                                                        \
        ENDED();                                                                    \
        pair(back, [&]([[maybe_unused]] auto rd) -> unsigned { return LR(l, r); }); \
    }

    for (;;) {
        if (CG_UNLIKELY(end - p < 4) && !padded) {
            size_t rest = static_cast<size_t>(end - p);
            std::memcpy(pad, p, rest);
            std::memset(pad + rest, 0xFE, sizeof pad - rest);
            p = pad;
            end = pad + rest;
            padded = true;
        }
        unsigned op = *p++;
        if (op < CG_OP_PAIRS) {
            unsigned m = op % 13;
            uint32_t dist = CG_COPY_DISTANCE[op / 13];
            uint32_t n;
            if (m < 8) {
                n = m + 1;
            } else if (m < 10) {
                n = 2 * static_cast<uint32_t>(nibble()) + 1 + m;
            } else if (m < 12) {
                n = 2 * static_cast<uint32_t>(*p++) + 31 + m;
            } else {
                n = p[0] | (p[1] << 8);
                p += 2;
            }
            ENDED();
            copy(dist, 2 * n);
            continue;
        }
        switch (op) {
            case 0xD0:
                PAIR(2, P2, P2);
                break;
            case 0xD1:
                PAIR(1, P1, P1);
                break;
            case 0xD2:
                PAIR(2, P1, P2);
                break;
            case 0xD3:
                PAIR_NIB(2, P2, ta[n]);
                break;
            case 0xD4:
                PAIR_NIB(2, P2, tb[n]);
                break;
            case 0xD5:
                PAIR_LIT(2, P2, lit);
                break;
            case 0xD6:
                PAIR_NIB(1, P1, ta[n]);
                break;
            case 0xD7:
                PAIR_NIB(1, P1, tb[n]);
                break;
            case 0xD8:
                PAIR_LIT(1, P1, lit);
                break;
            case 0xD9:
                PAIR_NIB(1, ta[n], P1);
                break;
            case 0xDA:
                PAIR_NIB(1, tb[n], P1);
                break;
            case 0xDB:
                PAIR_LIT(1, lit, P1);
                break;
            case 0xDC:
                PAIR_NIB(2, ta[n], P2);
                break;
            case 0xDD:
                PAIR_NIB(2, tb[n], P2);
                break;
            case 0xDE:
                PAIR_LIT(2, lit, P2);
                break;
            case 0xDF:
                PAIR(FB_PITCH, U, U);
                break;
            case 0xE0:
                PAIR(FB_PITCH, UR, UR);
                break;
            case 0xE1:
                PAIR(FB_PITCH, UR, U);
                break;
            case 0xE2:
                PAIR_NIB(FB_PITCH, U, ta[n]);
                break;
            case 0xE3:
                PAIR_NIB(FB_PITCH, U, tb[n]);
                break;
            case 0xE4:
                PAIR_LIT(FB_PITCH, U, lit);
                break;
            case 0xE5:
                PAIR_NIB(FB_PITCH, UR, ta[n]);
                break;
            case 0xE6:
                PAIR_NIB(FB_PITCH, UR, tb[n]);
                break;
            case 0xE7:
                PAIR_LIT(FB_PITCH, UR, lit);
                break;
            case 0xE8:
                PAIR_NIB(FB_PITCH, ta[n], UR);
                break;
            case 0xE9:
                PAIR_NIB(FB_PITCH, tb[n], UR);
                break;
            case 0xEA:
                PAIR_LIT(FB_PITCH, lit, UR);
                break;
            case 0xEB:
                PAIR_NIB(FB_PITCH, ta[n], U);
                break;
            case 0xEC:
                PAIR_NIB(FB_PITCH, tb[n], U);
                break;
            case 0xED:
                PAIR_LIT(FB_PITCH, lit, U);
                break;
            case 0xEE:
                PAIR_LIT(0, ta[lit & 15], ta[lit >> 4]);
                break;
            case 0xEF:
                PAIR_LIT(0, tb[lit & 15], ta[lit >> 4]);
                break;
            case 0xF0:
                PAIR_LIT(0, ta[lit & 15], tb[lit >> 4]);
                break;
            case 0xF1:
                PAIR_LIT(0, tb[lit & 15], tb[lit >> 4]);
                break;
            case 0xF2: {
                unsigned v = p[0] | (p[1] << 8);
                p += 2;
                ENDED();
                pair(0, [&](auto) -> unsigned { return v; });
                break;
            }
            case 0xF3: {
                unsigned n = *p++;
                ENDED();
                d += 2 * static_cast<int64_t>(n);
                break;
            }
            case 0xF4: {
                unsigned w = p[0] | (p[1] << 8);
                p += 2;
                ENDED();
                d += w;
                break;
            }
            case 0xF5:
            case 0xF6:
            case 0xF7:
            case 0xF8:
            case 0xF9:
            case 0xFA: {
                unsigned v;
                if (op == 0xF7 || op == 0xFA) {
                    v = *p++;
                } else {
                    unsigned n = static_cast<unsigned>(nibble());
                    v = (op == 0xF5 || op == 0xF8) ? ta[n] : tb[n];
                }
                ENDED();
                put(op <= 0xF7 ? d : d + 1, static_cast<uint8_t>(v));
                d += 2;
                break;
            }
            case 0xFB:
                PAIR_NIB(0, ta[n], ta[n]);
                break;
            case 0xFC:
                PAIR_NIB(0, tb[n], tb[n]);
                break;
            case 0xFD:
                PAIR_LIT(0, lit, lit);
                break;
            case 0xFE:
                return 0;
            default:  // 0xFF, band end
                if (--bands == 0) return p < end ? *p : 0;
                nib = -1;
                band += static_cast<int64_t>(CG_BAND_ROWS) * FB_PITCH;
                d = band;
                break;
        }
    }
#undef ENDED
#undef P2
#undef P1
#undef U
#undef UR
#undef LR
#undef PAIR
#undef PAIR_NIB
#undef PAIR_LIT
}
