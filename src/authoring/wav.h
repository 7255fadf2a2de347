// WAV files for the authoring tools: reading any common PCM WAV as 8-bit
// mono, and writing 8-bit mono.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MonoSound {
    uint32_t rate = 0;             // samples per second
    std::vector<uint8_t> samples;  // unsigned 8-bit, 0x80 silence
};

// Reads integer PCM of 8, 16, 24 or 32 bits or 32-bit float, with any number
// of channels (mixed to their mean) at any rate. Throws std::runtime_error
// with the reason when the data is not such a WAV, or when it has more than
// `max_samples` samples (checked before they are allocated).
MonoSound read_wav(const std::vector<uint8_t>& file, uint64_t max_samples = UINT64_MAX);

// Linear interpolation to `rate` samples per second.
MonoSound resample(const MonoSound& sound, uint32_t rate);
// The number of samples resample(sound, rate) gives.
uint64_t resampled_count(const MonoSound& sound, uint32_t rate);

std::vector<uint8_t> write_wav(const MonoSound& sound);
