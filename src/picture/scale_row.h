// The stepped row copies behind scale_row and scale_row_keyed: the shared
// per-byte loop and overlap test, and the implementations the public entry
// points choose from once (the wide one only where the processor has AVX2).
#pragma once

#include <cstdint>

// The signed 16.16 step: step_int whole bytes plus the low 16 bits of
// step_frac in 1/65536.
inline int64_t scale_step(uint32_t step_frac, int32_t step_int) {
    return static_cast<int64_t>(step_int) * 65536 + (step_frac & 0xFFFF);
}

// Byte k comes from src + floor(k * S / 65536), which is what the 16-bit
// accumulator and its carry give; a 64-bit position gives it without the
// carry chain. Four bytes per turn, count tested after each.
template <bool Keyed>
inline void scale_generic(const uint8_t* s, uint8_t* dst, uint32_t count, int64_t step,
                          uint8_t key) {
    int64_t pos = 0;
    uint32_t k = 0;
    auto one = [&]() {
        uint8_t v = s[pos >> 16];
        if (!Keyed || v != key) dst[k] = v;
        pos += step;
        ++k;
    };
    while (k + 4 <= count) {
        one();
        one();
        one();
        one();
    }
    while (k < count) one();
}

// Whether the bytes read by a stepped copy (src + floor(k * S / 65536) for
// k < count) can meet the bytes written (dst .. dst + count - 1).
inline bool scale_overlaps(const uint8_t* src, const uint8_t* dst, uint32_t count, int64_t step) {
    int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;  // floor
    intptr_t lo = reinterpret_cast<intptr_t>(src) + (last < 0 ? last : 0);
    intptr_t hi = reinterpret_cast<intptr_t>(src) + (last > 0 ? last : 0);
    intptr_t d0 = reinterpret_cast<intptr_t>(dst);
    intptr_t d1 = d0 + static_cast<intptr_t>(count) - 1;
    return lo <= d1 && d0 <= hi;
}

// Same arguments as the public functions; count is at least 1.
using ScaleRowFn = void (*)(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                            int32_t step_int);
using ScaleRowKeyedFn = void (*)(const uint8_t* src, uint8_t* dst, uint32_t count,
                                 uint32_t step_frac, int32_t step_int, uint32_t key);

// Eight bytes at a time (SSE2 on x86-64), any processor.
void scale_row_portable(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                        int32_t step_int);
void scale_row_keyed_portable(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                              int32_t step_int, uint32_t key);

// 32-byte blocks and shuffled gathers; only call when scale_row_wide_available().
bool scale_row_wide_available();
void scale_row_wide(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                    int32_t step_int);
void scale_row_keyed_wide(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                          int32_t step_int, uint32_t key);
