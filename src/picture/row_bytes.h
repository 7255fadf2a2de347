// Plain copies and fills of one row, inline so that short rows make no
// library call.
#pragma once

#include <cstdint>
#include <cstring>

#include "picture/word_access.h"

constexpr uint64_t BYTE_ONES = 0x0101010101010101ull;

// Copies n bytes, src and dst not overlapping. Short rows are done inline
// with overlapping 8/16-byte moves.
inline void copy_bytes(uint8_t* dst, const uint8_t* src, uint32_t n) {
    if (n >= 16) {
        if (n > 256) {
            std::memcpy(dst, src, n);
            return;
        }
        uint32_t i = 0;
        for (; i + 16 <= n; i += 16) std::memcpy(dst + i, src + i, 16);
        if (i < n) std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8) {
        uint64_t a = load64(src), b = load64(src + n - 8);
        store64(dst, a);
        store64(dst + n - 8, b);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else {
        for (uint32_t i = 0; i < n; ++i) dst[i] = src[i];
    }
}

// copy_bytes with 32-byte moves for rows of 32 to 256 bytes, for callers
// built for AVX2, where each move is one load and one store.
inline void copy_bytes32(uint8_t* dst, const uint8_t* src, uint32_t n) {
    if (n < 32 || n > 256) {
        copy_bytes(dst, src, n);
        return;
    }
    for (uint32_t i = 0; i < n - 32; i += 32) std::memcpy(dst + i, src + i, 32);
    std::memcpy(dst + n - 32, src + n - 32, 32);
}

inline void set_bytes(uint8_t* dst, uint8_t v, uint32_t n) {
    if (n >= 8 && n <= 256) {
        uint64_t pattern = BYTE_ONES * v;
        uint32_t i = 0;
        for (; i + 8 <= n; i += 8) store64(dst + i, pattern);
        if (i < n) store64(dst + n - 8, pattern);
    } else {
        std::memset(dst, v, n);
    }
}
