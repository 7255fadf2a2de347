// The four drawing primitives. Addresses are trusted; rows are FB_PITCH apart.
// The fast paths move 8 or 16 bytes at a time; overlapping source and
// destination fall back to loops that give exactly the front-to-back result.
#include <cstring>

#include "picture/frame_buffer.h"
#include "picture/word_access.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define TAVRO_X86 1
#endif

namespace {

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

// Stepped copy: byte k comes from src + floor(k * S / 65536), which is what
// the 16-bit accumulator and its carry give; a 64-bit position gives it
// without the carry chain. Four bytes per turn, count tested after each.
template <bool Keyed>
void scale_generic(const uint8_t* s, uint8_t* dst, uint32_t count, int64_t step, uint8_t key) {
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
bool scale_overlaps(const uint8_t* src, const uint8_t* dst, uint32_t count, int64_t step) {
    int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;  // floor
    intptr_t lo = reinterpret_cast<intptr_t>(src) + (last < 0 ? last : 0);
    intptr_t hi = reinterpret_cast<intptr_t>(src) + (last > 0 ? last : 0);
    intptr_t d0 = reinterpret_cast<intptr_t>(dst);
    intptr_t d1 = d0 + static_cast<intptr_t>(count) - 1;
    return lo <= d1 && d0 <= hi;
}

#if defined(TAVRO_X86)
// Wider forms of the common steps, used when the processor has AVX2. Each
// handles whole 32-byte blocks and returns how many bytes it did.
const bool have_avx2 = __builtin_cpu_supports("avx2");

// Whole rows of 32 bytes or more: 32-byte blocks, the last one ending at the
// row's end (overlapping the one before; doing a byte twice gives the same
// result because source and destination are apart).
__attribute__((target("avx2"))) void keyed_avx2(const uint8_t* src, uint8_t* dst, uint32_t count,
                                                uint8_t key) {
    const __m256i keys = _mm256_set1_epi8(static_cast<char>(key));
    auto block = [&](uint32_t k) __attribute__((target("avx2"))) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + k));
        __m256i keep = _mm256_cmpeq_epi8(s, keys);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), _mm256_blendv_epi8(s, d, keep));
    };
    uint32_t k = 0;
    for (; k + 32 <= count; k += 32) block(k);
    if (k < count) block(count - 32);
}

__attribute__((target("avx2"))) void mirror_avx2(const uint8_t* src, uint8_t* dst, uint32_t count) {
    const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                             15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    auto block = [&](uint32_t k) __attribute__((target("avx2"))) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - k - 31));
        v = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), 0x4E);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), v);
    };
    uint32_t k = 0;
    for (; k + 32 <= count; k += 32) block(k);
    if (k < count) block(count - 32);
}

// Even block starts only (a block copies 16 source bytes twice each); an odd
// count leaves its last byte to the caller.
__attribute__((target("avx2"))) void double_avx2(const uint8_t* src, uint8_t* dst, uint32_t count) {
    auto block = [&](uint32_t k) __attribute__((target("avx2"))) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k / 2));
        __m256i x = _mm256_permute4x64_epi64(_mm256_castsi128_si256(v), 0x50);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), _mm256_unpacklo_epi8(x, x));
    };
    const uint32_t even = count & ~1u;
    uint32_t k = 0;
    for (; k + 32 <= even; k += 32) block(k);
    if (k < even) block(even - 32);
}

// Other steps of at most 2 source bytes per destination byte: blocks of 16
// destination bytes (8 when the step is above 1), each gathered by one
// shuffle from a 16-byte window of the source. The indexes are the floors of
// the block's positions, computed four at a time; every window lies within
// the first and last source bytes the row reads, so nothing outside them is
// loaded. Rows shorter than a block or spanning fewer than 16 source bytes
// are left to the caller (returns false).
template <bool Keyed>
__attribute__((target("avx2"))) bool scale_shuffle_avx2(const uint8_t* src, uint8_t* dst,
                                                        uint32_t count, int64_t step, uint8_t key) {
    const int64_t magnitude = step < 0 ? -step : step;
    if (magnitude > 0x20000 || count > 0x4000) return false;
    const uint32_t width = magnitude <= 0x10000 ? 16 : 8;
    if (count < width) return false;
    const int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;
    const int64_t lowest = last < 0 ? last : 0, highest = last > 0 ? last : 0;
    if (highest - lowest < 15) return false;
    const int32_t s = static_cast<int32_t>(step);
    const __m128i steps4 = _mm_set1_epi32(4 * s);
    const __m128i j0 = _mm_setr_epi32(0, s, 2 * s, 3 * s);
    const __m128i j1 = _mm_add_epi32(j0, steps4), j2 = _mm_add_epi32(j1, steps4),
                  j3 = _mm_add_epi32(j2, steps4);
    const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
    auto block = [&](uint32_t k) __attribute__((target("avx2"))) {
        const int64_t first = static_cast<int64_t>(k) * step;
        const int64_t end = first + static_cast<int64_t>(width - 1) * step;
        const int64_t lo = (first < end ? first : end) >> 16;  // floor of the lowest
        const int64_t at = lo < highest - 15 ? lo : highest - 15;
        // Positions relative to lo's byte: all in 0 .. 16 * 65536.
        const __m128i rel = _mm_set1_epi32(static_cast<int32_t>(first - lo * 65536));
        __m128i a = _mm_srai_epi32(_mm_add_epi32(rel, j0), 16);
        __m128i b = _mm_srai_epi32(_mm_add_epi32(rel, j1), 16);
        __m128i idx;
        if (width == 16) {
            __m128i c = _mm_srai_epi32(_mm_add_epi32(rel, j2), 16);
            __m128i d = _mm_srai_epi32(_mm_add_epi32(rel, j3), 16);
            idx = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        } else {
            __m128i ab = _mm_packs_epi32(a, b);
            idx = _mm_packus_epi16(ab, ab);
        }
        idx = _mm_add_epi8(idx, _mm_set1_epi8(static_cast<char>(lo - at)));
        __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
        __m128i v = _mm_shuffle_epi8(window, idx);
        if (width == 16) {
            if (Keyed) {
                __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
                v = _mm_blendv_epi8(v, d, _mm_cmpeq_epi8(v, keys));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), v);
        } else {
            if (Keyed) {
                __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + k));
                v = _mm_blendv_epi8(v, d, _mm_cmpeq_epi8(v, keys));
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + k), v);
        }
    };
    uint32_t k = 0;
    for (; k + width <= count; k += width) block(k);
    if (k < count) block(count - width);
    return true;
}
#endif

}  // namespace

void scale_row(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
               int32_t step_int) {
    if (count == 0) return;
    const int64_t step = static_cast<int64_t>(step_int) * 65536 + (step_frac & 0xFFFF);
    if (step == 65536 && (dst + count <= src || src + count <= dst)) {
        copy_bytes(dst, src, count);
        return;
    }
    if (scale_overlaps(src, dst, count, step)) {
        scale_generic<false>(src, dst, count, step, 0);
        return;
    }
    uint32_t k = 0;
#if defined(TAVRO_X86)
    if (step == -65536) {
        // Backwards from src, 16 bytes at a time: reverse the dwords, the
        // words in each dword, then the bytes in each word.
        if (have_avx2 && count >= 32) {
            mirror_avx2(src, dst, count);
            return;
        }
        for (; k + 16 <= count; k += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - k - 15));
            v = _mm_shuffle_epi32(v, 0x1B);
            v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), v);
        }
        for (; k < count; ++k) dst[k] = src[-static_cast<intptr_t>(k)];
        return;
    }
    if (step == 32768) {
        // Every source byte twice.
        if (have_avx2 && count >= 256) {
            double_avx2(src, dst, count);
            if (count & 1) dst[count - 1] = src[(count - 1) / 2];
            return;
        }
        for (; k + 16 <= count; k += 16) {
            __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + k / 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_unpacklo_epi8(v, v));
        }
        for (; k < count; ++k) dst[k] = src[k / 2];
        return;
    }
    if (have_avx2 && scale_shuffle_avx2<false>(src, dst, count, step, 0)) return;
#endif
    scale_generic<false>(src, dst, count, step, 0);
}

void scale_row_keyed(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                     int32_t step_int, uint32_t key) {
    if (count == 0) return;
    const uint8_t k8 = static_cast<uint8_t>(key);
    const int64_t step = static_cast<int64_t>(step_int) * 65536 + (step_frac & 0xFFFF);
    if (step == 65536 && !scale_overlaps(src, dst, count, step)) {
        // Keep the destination where the source is the key.
        uint32_t k = 0;
#if defined(TAVRO_X86)
        if (have_avx2 && count >= 32) {
            keyed_avx2(src, dst, count, k8);
            return;
        }
        const __m128i keys = _mm_set1_epi8(static_cast<char>(k8));
        for (; k + 16 <= count; k += 16) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
            __m128i keep = _mm_cmpeq_epi8(s, keys);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                             _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s)));
        }
#endif
        const uint64_t keys64 = ONES * k8;
        for (; k + 8 <= count; k += 8) {
            uint64_t s = load64(src + k);
            uint64_t keep = zero_byte_mask(s ^ keys64);
            store64(dst + k, (s & ~keep) | (load64(dst + k) & keep));
        }
        for (; k < count; ++k)
            if (src[k] != k8) dst[k] = src[k];
        return;
    }
#if defined(TAVRO_X86)
    if (have_avx2 && !scale_overlaps(src, dst, count, step) &&
        scale_shuffle_avx2<true>(src, dst, count, step, k8))
        return;
#endif
    scale_generic<true>(src, dst, count, step, k8);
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
