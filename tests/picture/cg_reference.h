// A plain, pixel-at-a-time CG decoder written straight from the format's
// description, with the same rules for untrusted input (reads outside the
// buffer give 0, writes there are dropped, an incomplete instruction ends the
// picture with 0). The tests compare the real decoder with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Holds the state of one picture. The buffer and the stream are references and must outlive the
// object, and run changes dest, pos and nib without resetting them, so each picture needs a new
// object.
struct ReferenceDecode {
    std::vector<uint8_t>& buf;
    const std::vector<uint8_t>& s;

    // Offset of the next pixel from the start of the buffer. It may be negative or far past the
    // end, and 64 bits hold y * 640 + x for any 32-bit x and y.
    int64_t dest = 0;
    // Index of the next unread byte, starting behind the two 16-byte tables.
    size_t pos = 32;
    // High nibble left over from the last operand byte read for a nibble, or -1 if none is
    // pending.
    int nib = -1;

    // Checks the linear offset alone, not the column, so the pixel left of column 0 is the last
    // one of the row before.
    uint8_t get(int64_t o) const {
        return o >= 0 && o < static_cast<int64_t>(buf.size()) ? buf[o] : 0;
    }
    void put(int64_t o, int v) {
        if (o >= 0 && o < static_cast<int64_t>(buf.size())) buf[o] = static_cast<uint8_t>(v);
    }
    // Both tables need n from 0 to 15, and run has checked that the 32 bytes exist before either
    // is used.
    uint8_t a(int n) const { return s[n]; }
    uint8_t b(int n) const { return s[16 + n]; }

    // For copies the operand depends just on op % 13: 0x0C gives 12 and so two bytes, 0x08 a
    // nibble.
    static int kind(int op) {  // 0 none, 1 nibble, 2 byte, 3 two bytes
        if (op < 0xD0) {
            int m = op % 13;
            return m < 8 ? 0 : m < 10 ? 1 : m < 12 ? 2 : 3;
        }
        // One digit for each opcode from 0xD0 on: 0xD3 is index 3, digit 1, a nibble.
        static const char* kinds =
            // D0..DF
            "0001121121121120"
            // E0..EF
            "0011211211211222"
            // F0..FF
            "2232311211211200";
        return kinds[op - 0xD0] - '0';
    }

    // Draws until the fifth band end and returns the byte after it, or 0 if that byte is missing,
    // 0xFE comes first or the stream runs out.
    int run(int32_t x, int32_t y) {
        if (s.size() < 32) return 0;
        int64_t band = static_cast<int64_t>(y) * 640 + x;
        dest = band;
        int bands = 5;
        for (;;) {
            if (pos >= s.size()) return 0;
            int op = s[pos];
            int k = kind(op);
            // A nibble operand needs a new byte only when none is pending.
            size_t need = k == 0 ? 0 : k == 1 ? (nib < 0 ? 1 : 0) : k == 2 ? 1 : 2;
            // Checked before any state changes, so a cut-off instruction draws nothing. With 0xF2
            // and a single byte after it, pos + 3 is one past the size.
            if (pos + 1 + need > s.size()) return 0;
            ++pos;
            int n = 0, lit = 0, w = 0;
            if (k == 1) {
                if (nib >= 0) {
                    n = nib;
                    nib = -1;
                } else {
                    // The low nibble is used first: 0x3A gives 10 now and 3 to the next
                    // instruction that wants a nibble.
                    n = s[pos] & 15;
                    nib = s[pos] >> 4;
                    ++pos;
                }
            } else if (k == 2) {
                lit = s[pos++];
            } else if (k == 3) {
                w = s[pos] | (s[pos + 1] << 8);
                pos += 2;
            }
            if (op < 0xD0) {
                // Distances in pixels back, with rows of 640: 638 to 642 reach around the pixel
                // above, 1278 to 1282 two rows up, 2560 four rows and 5120 eight. op / 13 stays
                // below 16 because op is below 0xD0 = 16 * 13.
                static const int dist[16] = {2,   4,    8,    16,   638,  639,  640,  641,
                                             642, 1278, 1279, 1280, 1281, 1282, 2560, 5120};
                int D = dist[op / 13], m = op % 13;
                // Number of pairs. The nibble forms cover 9 to 39 in odd and 10 to 40 in even
                // numbers, and the byte forms go on from 41 and 42 up to 551 and 552. A word count
                // of 0 copies nothing.
                int64_t N = m < 8     ? m + 1
                            : m == 8  ? 2 * n + 9
                            : m == 9  ? 2 * n + 10
                            : m == 10 ? 2 * lit + 41
                            : m == 11 ? 2 * lit + 42
                                      : w;
                // Must go forward one pixel at a time, since source and target may overlap: at
                // distance 2 after 5 9, later steps read pixels just written and repeat 5 9. A
                // copy that saved the source first would break this.
                for (int64_t i = 0; i < 2 * N; ++i) put(dest + i, get(dest + i - D));
                dest += 2 * N;
                continue;
            }
            // The neighbours are read before the pair is written: the two pixels to the left, the
            // one above the left pixel (U) and the one above the right pixel (UR).
            int P2 = get(dest - 2), P1 = get(dest - 1), U = get(dest - 640), UR = get(dest - 639);
            // Pixel values are 0 to 255, so -1 can't be mistaken for one.
            int L = -1, R = -1;  // -1: unchanged
            switch (op) {
                case 0xD0:
                    L = P2;
                    R = P2;
                    break;
                case 0xD1:
                    L = P1;
                    R = P1;
                    break;
                case 0xD2:
                    L = P1;
                    R = P2;
                    break;
                case 0xD3:
                    L = P2;
                    R = a(n);
                    break;
                case 0xD4:
                    L = P2;
                    R = b(n);
                    break;
                case 0xD5:
                    L = P2;
                    R = lit;
                    break;
                case 0xD6:
                    L = P1;
                    R = a(n);
                    break;
                case 0xD7:
                    L = P1;
                    R = b(n);
                    break;
                case 0xD8:
                    L = P1;
                    R = lit;
                    break;
                case 0xD9:
                    L = a(n);
                    R = P1;
                    break;
                case 0xDA:
                    L = b(n);
                    R = P1;
                    break;
                case 0xDB:
                    L = lit;
                    R = P1;
                    break;
                case 0xDC:
                    L = a(n);
                    R = P2;
                    break;
                case 0xDD:
                    L = b(n);
                    R = P2;
                    break;
                case 0xDE:
                    L = lit;
                    R = P2;
                    break;
                case 0xDF:
                    L = U;
                    R = U;
                    break;
                case 0xE0:
                    L = UR;
                    R = UR;
                    break;
                case 0xE1:
                    L = UR;
                    R = U;
                    break;
                case 0xE2:
                    L = U;
                    R = a(n);
                    break;
                case 0xE3:
                    L = U;
                    R = b(n);
                    break;
                case 0xE4:
                    L = U;
                    R = lit;
                    break;
                case 0xE5:
                    L = UR;
                    R = a(n);
                    break;
                case 0xE6:
                    L = UR;
                    R = b(n);
                    break;
                case 0xE7:
                    L = UR;
                    R = lit;
                    break;
                case 0xE8:
                    L = a(n);
                    R = UR;
                    break;
                case 0xE9:
                    L = b(n);
                    R = UR;
                    break;
                case 0xEA:
                    L = lit;
                    R = UR;
                    break;
                case 0xEB:
                    L = a(n);
                    R = U;
                    break;
                case 0xEC:
                    L = b(n);
                    R = U;
                    break;
                case 0xED:
                    L = lit;
                    R = U;
                    break;
                case 0xEE:
                    // The low digit picks the left pixel and the high digit the right: 0x12 gives
                    // A[2], A[1]. The next three opcodes differ just in the tables used.
                    L = a(lit % 16);
                    R = a(lit / 16);
                    break;
                case 0xEF:
                    L = b(lit % 16);
                    R = a(lit / 16);
                    break;
                case 0xF0:
                    L = a(lit % 16);
                    R = b(lit / 16);
                    break;
                case 0xF1:
                    L = b(lit % 16);
                    R = b(lit / 16);
                    break;
                case 0xF2:
                    L = w & 0xFF;
                    R = w >> 8;
                    break;
                case 0xF3:
                    // Takes off the 2 that the end of the loop adds, so the net move is lit pairs,
                    // and 0 stays in place.
                    dest += 2 * lit - 2;
                    break;
                case 0xF4:
                    // Counts pixels, not pairs, so an odd w moves the following pairs to columns
                    // of the other parity.
                    dest += w - 2;
                    break;
                case 0xF5:
                    L = a(n);
                    break;
                case 0xF6:
                    L = b(n);
                    break;
                case 0xF7:
                    L = lit;
                    break;
                case 0xF8:
                    R = a(n);
                    break;
                case 0xF9:
                    R = b(n);
                    break;
                case 0xFA:
                    R = lit;
                    break;
                case 0xFB:
                    L = a(n);
                    R = a(n);
                    break;
                case 0xFC:
                    L = b(n);
                    R = b(n);
                    break;
                case 0xFD:
                    L = lit;
                    R = lit;
                    break;
                case 0xFE:
                    return 0;
                case 0xFF:
                    // pos already points behind the 0xFF, so this is the byte after it.
                    if (--bands == 0) return pos < s.size() ? s[pos] : 0;
                    // A nibble still pending is dropped, and the new band's first nibble operand
                    // reads a fresh byte.
                    nib = -1;
                    // The next band begins 100 rows below the start of this one, wherever drawing
                    // had got to.
                    band += 64000;
                    dest = band;
                    continue;
            }
            if (L >= 0) put(dest, L);
            if (R >= 0) put(dest + 1, R);
            // Pairs and single-pixel forms alike move on by two, even if a pixel was left
            // unchanged or fell outside the buffer.
            dest += 2;
        }
    }
};

// Decodes `stream` at (x, y) into `buf` with the reference decoder.
inline int reference_decode(std::vector<uint8_t>& buf, const std::vector<uint8_t>& stream,
                            int32_t x, int32_t y) {
    ReferenceDecode r{buf, stream};
    return r.run(x, y);
}
