// The stepped row copies behind scale_row and scale_row_keyed: the shared
// per-byte loop and overlap test, and the implementations the public entry
// points choose from once (the wide one only where the processor has AVX2).
#pragma once

#include <cstdint>

#include "picture/scale_rows.h"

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

// Whether no row of the job writes a byte that any row reads: the span of
// all destination rows against the span of all source reads, so that the
// rows may take their forms without a test per row.
inline bool scale_rows_apart(const ScaleRows& job, int64_t step) {
    const int64_t last = (static_cast<int64_t>(job.count - 1) * step) >> 16;  // floor
    int32_t first_row = job.src_rows[0], last_row = job.src_rows[0];
    for (uint32_t i = 1; i < job.rows; ++i) {
        first_row = job.src_rows[i] < first_row ? job.src_rows[i] : first_row;
        last_row = job.src_rows[i] > last_row ? job.src_rows[i] : last_row;
    }
    const int64_t a = first_row * static_cast<int64_t>(job.src_pitch);
    const int64_t b = last_row * static_cast<int64_t>(job.src_pitch);
    const int64_t src = reinterpret_cast<intptr_t>(job.src);
    const int64_t read_lo = src + (a < b ? a : b) + (last < 0 ? last : 0);
    const int64_t read_hi = src + (a < b ? b : a) + (last > 0 ? last : 0);
    const int64_t rows = static_cast<int64_t>(job.rows - 1) * job.dst_pitch;
    const int64_t dst = reinterpret_cast<intptr_t>(job.dst);
    const int64_t write_lo = dst + (rows < 0 ? rows : 0);
    const int64_t write_hi = dst + (rows > 0 ? rows : 0) + job.count - 1;
    return read_hi < write_lo || write_hi < read_lo;
}

// Row i's first source byte and first destination byte.
inline const uint8_t* scale_rows_src(const ScaleRows& job, uint32_t i) {
    return job.src + job.src_rows[i] * job.src_pitch;
}
inline uint8_t* scale_rows_dst(const ScaleRows& job, uint32_t i) {
    return job.dst + static_cast<intptr_t>(i) * job.dst_pitch;
}

// Same arguments as the public functions (a count of 0 copies nothing).
using ScaleRowFn = void (*)(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                            int32_t step_int);
using ScaleRowKeyedFn = void (*)(const uint8_t* src, uint8_t* dst, uint32_t count,
                                 uint32_t step_frac, int32_t step_int, uint32_t key);
using ScaleRowsFn = void (*)(const ScaleRows& job);
using ScaleRowsKeyedFn = void (*)(const ScaleRows& job, uint32_t key);

// The widest implementation this processor runs. It reads only the
// processor's feature bits, so that it can run while the program is being
// loaded, before the sanitizers are set up.
enum ScaleLevel : int { SCALE_PORTABLE, SCALE_WIDE, SCALE_X512 };
ScaleLevel scale_row_level();

// Eight bytes at a time (SSE2 on x86-64), any processor.
void scale_row_portable(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                        int32_t step_int);
void scale_row_keyed_portable(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                              int32_t step_int, uint32_t key);

// All rows of a job (rows and count at least 1); the wide forms only when
// scale_row_wide_available().
void scale_rows_portable(const ScaleRows& job);
void scale_rows_keyed_portable(const ScaleRows& job, uint32_t key);
void scale_rows_wide(const ScaleRows& job);
void scale_rows_keyed_wide(const ScaleRows& job, uint32_t key);

// 64-byte masked blocks and byte permutes (AVX-512 BW, VL and VBMI), the
// 32-byte forms for what they leave; only call when scale_row_x512_available().
bool scale_row_x512_available();
void scale_row_x512(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                    int32_t step_int);
void scale_row_keyed_x512(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                          int32_t step_int, uint32_t key);
void scale_rows_x512(const ScaleRows& job);
void scale_rows_keyed_x512(const ScaleRows& job, uint32_t key);

// 32-byte blocks and shuffled gathers; only call when scale_row_wide_available().
bool scale_row_wide_available();
void scale_row_wide(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                    int32_t step_int);
void scale_row_keyed_wide(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                          int32_t step_int, uint32_t key);
