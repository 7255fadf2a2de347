// The capture mixer: stretches of 8-bit unsigned mono sound, each placed
// exactly in virtual time, resampled by linear interpolation to 16-bit mono
// at 44,100 Hz, summed and clipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t CAPTURE_RATE = 44100;
constexpr uint64_t MIX_UNLIMITED = UINT64_MAX;

// One stretch of time in which a buffer plays without a change. Positions are
// in units of 1/1000 sample, so that a position after t ms at rate R is an
// exact integer (t x R).
struct MixSegment {
    std::shared_ptr<const std::vector<uint8_t>> samples;
    int32_t rate = 0;
    uint64_t start_ms = 0;            // tick at which the stretch begins
    uint64_t end_ms = MIX_UNLIMITED;  // tick at which it was cut off
    uint64_t base_units = 0;          // position at start_ms
    uint64_t limit_units = 0;         // plays while the position is below this
    bool wrap = false;                // positions run on past the end (looping)
};

// Adds every segment into `count` output samples starting at output sample
// `first` (sample n lies at n / 44100 s of virtual time) and writes them,
// clipped, to `out`.
void mix_segments(const std::vector<MixSegment>& segments, uint64_t first, size_t count,
                  int16_t* out);

// The same, into a caller's accumulator (no clipping), so that long runs
// can be mixed in pieces without allocating.
void mix_segments_into(const std::vector<MixSegment>& segments, uint64_t first, size_t count,
                       int32_t* accumulator);
