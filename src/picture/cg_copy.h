// The CG copy instructions' byte moves, shared by the decoder's paths.
#pragma once

#include <cstdint>
#include <cstring>

#include "picture/word_access.h"

#define CG_INLINE inline __attribute__((always_inline))

// Copies len bytes, source and destination apart (or the source wholly
// before the destination in a way a forward copy would not notice).
CG_INLINE void cg_copy_apart(uint8_t* w, const uint8_t* r, uint32_t len) {
    if (len <= 8) {
        if (len >= 4) {
            uint32_t a, b;
            std::memcpy(&a, r, 4);
            std::memcpy(&b, r + len - 4, 4);
            std::memcpy(w, &a, 4);
            std::memcpy(w + len - 4, &b, 4);
        } else if (len >= 2) {
            uint16_t a;
            std::memcpy(&a, r, 2);
            std::memcpy(w, &a, 2);
        }
    } else if (len <= 16) {
        uint64_t a = load64(r), b = load64(r + len - 8);
        store64(w, a);
        store64(w + len - 8, b);
    } else if (len <= 32) {
        uint64_t a = load64(r), b = load64(r + 8), c = load64(r + len - 16),
                 e = load64(r + len - 8);
        store64(w, a);
        store64(w + 8, b);
        store64(w + len - 16, c);
        store64(w + len - 8, e);
    } else {
        std::memcpy(w, r, len);
    }
}

// A copy from dist (more than 8) bytes back: apart when it fits in one
// period, else whole periods, doubling the copied stretch each time.
CG_INLINE void cg_copy_periods(uint8_t* w, uint32_t dist, uint32_t len) {
    if (len <= dist) {
        cg_copy_apart(w, w - dist, len);
        return;
    }
    uint32_t done = 0;
    while (done < len) {
        uint32_t n = dist + done;
        if (n > len - done) n = len - done;
        std::memcpy(w + done, w - dist, n);
        done += n;
    }
}

// Copies len (even) bytes from w - D to w in increasing address order,
// everything inside the buffer.
template <uint32_t D>
CG_INLINE void cg_copy_back(uint8_t* w, uint32_t len) {
    const uint8_t* r = w - D;
    if constexpr (D <= 8) {
        // A run repeating with period 2, 4 or 8: eight bytes of it at a time.
        uint64_t pattern;
        if constexpr (D == 2) {
            uint16_t v;
            std::memcpy(&v, r, 2);
            pattern = v * 0x0001000100010001ull;
        } else if constexpr (D == 4) {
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
    } else {
        cg_copy_periods(w, D, len);
    }
}

// The same for a distance known only at run time.
inline void cg_copy_back_any(uint8_t* w, uint32_t dist, uint32_t len) {
    switch (dist) {
        case 2:
            cg_copy_back<2>(w, len);
            return;
        case 4:
            cg_copy_back<4>(w, len);
            return;
        case 8:
            cg_copy_back<8>(w, len);
            return;
        default:
            cg_copy_periods(w, dist, len);
            return;
    }
}
