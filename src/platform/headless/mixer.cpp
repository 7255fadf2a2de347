#include "platform/headless/mixer.h"

#include <algorithm>

namespace {

using Wide = __int128;

// Output samples and source positions meet on one grid: output sample n
// lies at n x 1000 / 44100 ms, and a source position p (in 1/1000 samples)
// reached after t ms at rate R is p = base + t x R. Scaling both by 44100
// keeps every boundary exact: N(n) = base x 44100 + (n x 1000 - start x 44100) x R,
// whose whole samples are N / SAMPLE_GRID.
constexpr uint64_t SAMPLE_GRID = 1000ull * CAPTURE_RATE;
// frac x WEIGHT_SCALE >> 32 = frac x 65536 / SAMPLE_GRID, without a division.
constexpr uint64_t WEIGHT_SCALE = (1ull << 48) / SAMPLE_GRID;

// First output sample at or after `ms`.
uint64_t first_sample_at(uint64_t ms) {
    return static_cast<uint64_t>((static_cast<Wide>(ms) * CAPTURE_RATE + 999) / 1000);
}

void mix_one(const MixSegment& s, uint64_t first, size_t count, int32_t* acc) {
    if (!s.samples || s.samples->empty() || s.rate <= 0 || s.limit_units <= s.base_units) return;
    const uint8_t* data = s.samples->data();
    const uint64_t length = s.samples->size();
    const Wide rate = s.rate;

    Wide lo = std::max<Wide>(first_sample_at(s.start_ms), first);
    Wide hi = static_cast<Wide>(first) + count;
    if (s.end_ms != MIX_UNLIMITED) hi = std::min<Wide>(hi, first_sample_at(s.end_ms));
    if (s.limit_units != MIX_UNLIMITED) {
        // N(n) < limit x 44100  <=>  n x 1000 x R < (limit - base) x 44100 + start x 44100 x R
        Wide x = static_cast<Wide>(s.limit_units - s.base_units) * CAPTURE_RATE +
                 static_cast<Wide>(s.start_ms) * CAPTURE_RATE * rate;
        Wide d = 1000 * rate;
        hi = std::min<Wide>(hi, (x + d - 1) / d);
    }
    if (lo >= hi) return;

    Wide n_grid = static_cast<Wide>(s.base_units) * CAPTURE_RATE +
                  (lo * 1000 - static_cast<Wide>(s.start_ms) * CAPTURE_RATE) * rate;
    uint64_t index = static_cast<uint64_t>(n_grid / SAMPLE_GRID);
    uint64_t frac = static_cast<uint64_t>(n_grid % SAMPLE_GRID);
    if (s.wrap) index %= length;
    const uint64_t step = 1000ull * static_cast<uint64_t>(s.rate);
    const uint64_t step_whole = step / SAMPLE_GRID;
    const uint64_t step_frac = step % SAMPLE_GRID;

    int32_t* out = acc + static_cast<size_t>(lo - first);
    int32_t* out_end = acc + static_cast<size_t>(hi - first);
    for (; out < out_end; ++out) {
        if (index >= length) break;  // only without wrap: the sound has ended
        int32_t a = data[index] - 128;
        int32_t b = index + 1 < length ? data[index + 1] - 128 : (s.wrap ? data[0] - 128 : 0);
        int32_t w = static_cast<int32_t>((frac * WEIGHT_SCALE) >> 32);
        *out += (a * (65536 - w) + b * w) >> 8;
        frac += step_frac;
        index += step_whole;
        if (frac >= SAMPLE_GRID) {
            frac -= SAMPLE_GRID;
            ++index;
        }
        if (s.wrap)
            while (index >= length) index -= length;
    }
}

}  // namespace

void mix_segments_into(const std::vector<MixSegment>& segments, uint64_t first, size_t count,
                       int32_t* accumulator) {
    for (const MixSegment& s : segments) mix_one(s, first, count, accumulator);
}

void mix_segments(const std::vector<MixSegment>& segments, uint64_t first, size_t count,
                  int16_t* out) {
    std::vector<int32_t> acc(count, 0);
    mix_segments_into(segments, first, count, acc.data());
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}
