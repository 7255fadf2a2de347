// The four drawing primitives. Addresses are trusted; rows are FB_PITCH apart.
// The stepped copies go to the widest implementation the processor runs;
// overlapping source and destination fall back
// to loops that give exactly the front-to-back result.
#include <atomic>
#include <cstring>

#include "picture/frame_buffer.h"
#include "picture/row_bytes.h"
#include "picture/scale_row.h"

namespace {

// One row of copy_rect where the destination starts 1..3 bytes after the
// source: the moves in the row's own order (odd byte, 2-byte unit, 4-byte
// units), each unit read whole before it is written.
void copy_row_units(const uint8_t* src, uint8_t* dst, uint32_t width) {
    uint32_t i = 0;
    if (width & 1) {
        dst[0] = src[0];
        i = 1;
    }
    if (width & 2) {
        uint8_t a = src[i], b = src[i + 1];
        dst[i] = a;
        dst[i + 1] = b;
        i += 2;
    }
    for (; i < width; i += 4) {
        uint8_t a = src[i], b = src[i + 1], c = src[i + 2], d = src[i + 3];
        dst[i] = a;
        dst[i + 1] = b;
        dst[i + 2] = c;
        dst[i + 3] = d;
    }
}

// One row where the destination starts `period` (>= 4) bytes after the
// source and inside it: the forward copy repeats the first `period` bytes.
void copy_row_repeating(const uint8_t* src, uint8_t* dst, uint32_t width, uint32_t period) {
    uint32_t done = 0;
    while (done < width) {
        uint32_t n = width - done < period ? width - done : period;
        std::memcpy(dst + done, src + done, n);  // src + done .. is already final
        done += n;
    }
}

// The jobs' entry points start at a resolver that stores the chosen
// implementation in its place and then runs it.
void scale_rows_resolve(const ScaleRows&);
void scale_rows_keyed_resolve(const ScaleRows&, uint32_t);

std::atomic<ScaleRowsFn> scale_rows_impl{scale_rows_resolve};
std::atomic<ScaleRowsKeyedFn> scale_rows_keyed_impl{scale_rows_keyed_resolve};

void scale_rows_resolve(const ScaleRows& job) {
    const ScaleLevel level = scale_row_level();
    ScaleRowsFn fn = level == SCALE_X512   ? scale_rows_x512
                     : level == SCALE_WIDE ? scale_rows_wide
                                           : scale_rows_portable;
    scale_rows_impl.store(fn, std::memory_order_relaxed);
    fn(job);
}

void scale_rows_keyed_resolve(const ScaleRows& job, uint32_t key) {
    const ScaleLevel level = scale_row_level();
    ScaleRowsKeyedFn fn = level == SCALE_X512   ? scale_rows_keyed_x512
                          : level == SCALE_WIDE ? scale_rows_keyed_wide
                                                : scale_rows_keyed_portable;
    scale_rows_keyed_impl.store(fn, std::memory_order_relaxed);
    fn(job, key);
}

}  // namespace

// Run while the program is loaded (see the one-row entry points below), so
// nothing here may be instrumented.
#if defined(__clang__)
#define LOAD_TIME __attribute__((no_sanitize("address", "undefined", "coverage")))
#else
#define LOAD_TIME __attribute__((no_sanitize("address", "undefined")))
#endif

LOAD_TIME ScaleLevel scale_row_level() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) return SCALE_PORTABLE;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("bmi2"))
        return SCALE_X512;
    return SCALE_WIDE;
#else
    return SCALE_PORTABLE;
#endif
}

#if defined(__x86_64__) && defined(__ELF__)
// The one-row entry points are bound once, as the program is loaded, to the
// widest implementation: a call goes straight there through the program's
// link table, as one to memcpy does. Through a pointer of our own each call
// measured about 2 cycles slower, which is a third of a 64-byte row.
extern "C" {
LOAD_TIME ScaleRowFn tavro_resolve_scale_row() {
    const ScaleLevel level = scale_row_level();
    return level == SCALE_X512   ? scale_row_x512
           : level == SCALE_WIDE ? scale_row_wide
                                 : scale_row_portable;
}
LOAD_TIME ScaleRowKeyedFn tavro_resolve_scale_row_keyed() {
    const ScaleLevel level = scale_row_level();
    return level == SCALE_X512   ? scale_row_keyed_x512
           : level == SCALE_WIDE ? scale_row_keyed_wide
                                 : scale_row_keyed_portable;
}
}

void scale_row(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
               int32_t step_int) __attribute__((ifunc("tavro_resolve_scale_row")));
void scale_row_keyed(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                     int32_t step_int, uint32_t key)
    __attribute__((ifunc("tavro_resolve_scale_row_keyed")));
#else
void scale_row(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
               int32_t step_int) {
    scale_row_portable(src, dst, count, step_frac, step_int);
}
void scale_row_keyed(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                     int32_t step_int, uint32_t key) {
    scale_row_keyed_portable(src, dst, count, step_frac, step_int, key);
}
#endif

void scale_rows(const ScaleRows& job) {
    if (job.rows == 0 || job.count == 0) return;
    scale_rows_impl.load(std::memory_order_relaxed)(job);
}

void scale_rows_keyed(const ScaleRows& job, uint32_t key) {
    if (job.rows == 0 || job.count == 0) return;
    scale_rows_keyed_impl.load(std::memory_order_relaxed)(job, key);
}

void copy_rect(const uint8_t* src, uint8_t* dst, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return;
    for (uint32_t row = 0; row < height; ++row) {
        uintptr_t s = reinterpret_cast<uintptr_t>(src), d = reinterpret_cast<uintptr_t>(dst);
        if (d > s && d - s < width) {
            if (d - s < 4)
                copy_row_units(src, dst, width);
            else
                copy_row_repeating(src, dst, width, static_cast<uint32_t>(d - s));
        } else if (s > d && s - d < width) {
            std::memmove(dst, src, width);  // forward order reads every byte before it is hit
        } else if (s != d) {
            copy_bytes(dst, src, width);
        }
        src += FB_PITCH;
        dst += FB_PITCH;
    }
}

void fill_rect(uint8_t* dst, uint32_t width, uint32_t height, uint32_t colour) {
    if (width == 0 || height == 0) return;
    uint8_t v = static_cast<uint8_t>(colour);
    for (uint32_t row = 0; row < height; ++row, dst += FB_PITCH) set_bytes(dst, v, width);
}
