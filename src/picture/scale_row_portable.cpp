// Stepped row copies for any processor: word-wise keyed copy, SSE2 blocks
// for the mirrored and doubled steps on x86-64, the per-byte loop otherwise.
#include "picture/row_bytes.h"
#include "picture/scale_row.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint64_t HIGHS = 0x8080808080808080ull;

// 0xFF in every byte of v that is zero, 0x00 elsewhere.
inline uint64_t zero_byte_mask(uint64_t v) {
    uint64_t t = ((v & ~HIGHS) + ~HIGHS) | v;
    return ((~t & HIGHS) >> 7) * 0xFF;
}

}  // namespace

void scale_row_portable(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                        int32_t step_int) {
    if (count == 0) return;
    const int64_t step = scale_step(step_frac, step_int);
    if (step == 65536 && (dst + count <= src || src + count <= dst)) {
        copy_bytes(dst, src, count);
        return;
    }
    if (scale_overlaps(src, dst, count, step)) {
        scale_generic<false>(src, dst, count, step, 0);
        return;
    }
    uint32_t k = 0;
#if defined(__x86_64__)
    if (step == -65536) {
        // Backwards from src, 16 bytes at a time: reverse the dwords, the
        // words in each dword, then the bytes in each word.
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
        for (; k + 16 <= count; k += 16) {
            __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + k / 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_unpacklo_epi8(v, v));
        }
        for (; k < count; ++k) dst[k] = src[k / 2];
        return;
    }
#endif
    scale_generic<false>(src, dst, count, step, 0);
}

void scale_row_keyed_portable(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                              int32_t step_int, uint32_t key) {
    if (count == 0) return;
    const uint8_t k8 = static_cast<uint8_t>(key);
    const int64_t step = scale_step(step_frac, step_int);
    if (step == 65536 && !scale_overlaps(src, dst, count, step)) {
        // Keep the destination where the source is the key.
        const uint64_t keys64 = BYTE_ONES * k8;
        uint32_t k = 0;
        for (; k + 8 <= count; k += 8) {
            uint64_t s = load64(src + k);
            uint64_t keep = zero_byte_mask(s ^ keys64);
            store64(dst + k, (s & ~keep) | (load64(dst + k) & keep));
        }
        for (; k < count; ++k)
            if (src[k] != k8) dst[k] = src[k];
        return;
    }
    scale_generic<true>(src, dst, count, step, k8);
}

void scale_rows_portable(const ScaleRows& job) {
    for (uint32_t i = 0; i < job.rows; ++i)
        scale_row_portable(scale_rows_src(job, i), scale_rows_dst(job, i), job.count, job.step_frac,
                           job.step_int);
}

void scale_rows_keyed_portable(const ScaleRows& job, uint32_t key) {
    for (uint32_t i = 0; i < job.rows; ++i)
        scale_row_keyed_portable(scale_rows_src(job, i), scale_rows_dst(job, i), job.count,
                                 job.step_frac, job.step_int, key);
}
