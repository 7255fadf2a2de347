// The four drawing primitives. Addresses are trusted; rows are FB_PITCH apart.
// The fast paths move 8 or 16 bytes at a time; overlapping source and
// destination fall back to loops that give exactly the front-to-back result.
#include <cstring>

#include "picture/frame_buffer.h"

namespace {

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void store64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}

constexpr uint64_t ONES = 0x0101010101010101ull;
constexpr uint64_t HIGHS = 0x8080808080808080ull;

// 0xFF in every byte of v that is zero, 0x00 elsewhere.
inline uint64_t zero_byte_mask(uint64_t v) {
    uint64_t t = ((v & ~HIGHS) + ~HIGHS) | v;
    return ((~t & HIGHS) >> 7) * 0xFF;
}

// Copies n bytes, src and dst not overlapping. Short rows are done inline
// with overlapping 8/16-byte moves so that no library call is made per row.
inline void copy_bytes(uint8_t* dst, const uint8_t* src, uint32_t n) {
    if (n >= 16) {
        if (n > 256) {
            std::memcpy(dst, src, n);
            return;
        }
        uint32_t i = 0;
        for (; i + 16 <= n; i += 16) {
            uint64_t a = load64(src + i), b = load64(src + i + 8);
            store64(dst + i, a);
            store64(dst + i + 8, b);
        }
        if (i < n) {
            uint64_t a = load64(src + n - 16), b = load64(src + n - 8);
            store64(dst + n - 16, a);
            store64(dst + n - 8, b);
        }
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

inline void set_bytes(uint8_t* dst, uint8_t v, uint32_t n) {
    if (n >= 8 && n <= 256) {
        uint64_t pattern = ONES * v;
        uint32_t i = 0;
        for (; i + 8 <= n; i += 8) store64(dst + i, pattern);
        if (i < n) store64(dst + n - 8, pattern);
    } else {
        std::memset(dst, v, n);
    }
}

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

// Stepped copy with the 16-bit carry, four bytes per turn, count tested
// after every byte.
template <bool Keyed>
void scale_generic(const uint8_t* s, uint8_t* dst, uint32_t count, uint16_t frac, int32_t whole,
                   uint8_t key) {
    uint32_t acc = 0;
    uint32_t k = 0;
    auto one = [&]() {
        uint8_t v = *s;
        if (!Keyed || v != key) dst[k] = v;
        acc += frac;
        s += whole + static_cast<int32_t>(acc >> 16);
        acc &= 0xFFFF;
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
bool scale_overlaps(const uint8_t* src, const uint8_t* dst, uint32_t count, int64_t step) {
    int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;  // floor
    intptr_t lo = reinterpret_cast<intptr_t>(src) + (last < 0 ? last : 0);
    intptr_t hi = reinterpret_cast<intptr_t>(src) + (last > 0 ? last : 0);
    intptr_t d0 = reinterpret_cast<intptr_t>(dst);
    intptr_t d1 = d0 + static_cast<intptr_t>(count) - 1;
    return lo <= d1 && d0 <= hi;
}

}  // namespace

void scale_row(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
               int32_t step_int) {
    if (count == 0) return;
    uint16_t frac = static_cast<uint16_t>(step_frac);
    int64_t step = static_cast<int64_t>(step_int) * 65536 + frac;
    if (scale_overlaps(src, dst, count, step)) {
        scale_generic<false>(src, dst, count, frac, step_int, 0);
        return;
    }
    if (step == 65536) {
        copy_bytes(dst, src, count);
    } else if (step == -65536) {
        // Backwards from src: reverse 8 bytes at a time.
        uint32_t k = 0;
        for (; k + 8 <= count; k += 8) store64(dst + k, __builtin_bswap64(load64(src - k - 7)));
        for (; k < count; ++k) dst[k] = src[-static_cast<intptr_t>(k)];
    } else if (step == 32768) {
        // Every source byte twice.
        uint32_t k = 0;
        for (; k + 8 <= count; k += 8) {
            uint32_t v;
            std::memcpy(&v, src + k / 2, 4);
            uint64_t x = v;
            x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
            x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
            store64(dst + k, x | (x << 8));
        }
        for (; k < count; ++k) dst[k] = src[k / 2];
    } else {
        scale_generic<false>(src, dst, count, frac, step_int, 0);
    }
}

void scale_row_keyed(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                     int32_t step_int, uint32_t key) {
    if (count == 0) return;
    uint16_t frac = static_cast<uint16_t>(step_frac);
    uint8_t k8 = static_cast<uint8_t>(key);
    int64_t step = static_cast<int64_t>(step_int) * 65536 + frac;
    if (step == 65536 && !scale_overlaps(src, dst, count, step)) {
        // Eight bytes at a time: keep the destination where the source is the key.
        uint64_t keys = ONES * k8;
        uint32_t k = 0;
        for (; k + 8 <= count; k += 8) {
            uint64_t s = load64(src + k);
            uint64_t keep = zero_byte_mask(s ^ keys);
            if (keep == 0) {
                store64(dst + k, s);
            } else if (keep != ~0ull) {
                store64(dst + k, (s & ~keep) | (load64(dst + k) & keep));
            }
        }
        for (; k < count; ++k)
            if (src[k] != k8) dst[k] = src[k];
        return;
    }
    scale_generic<true>(src, dst, count, frac, step_int, k8);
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
