// Arbitrary bytes as a WAV file for the authoring tools: read as 8-bit mono
// (with a cap on the samples, as pack reads them), resampled to a rate taken
// from the input when the result stays small, written and read back.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "authoring/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    MonoSound sound;
    try {
        sound = read_wav(file, 1u << 22);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (sound.rate == 0) std::abort();
    const uint32_t rate = size >= 2 ? 100 + (data[size - 1] | (data[size - 2] << 8)) : 16540;
    if (resampled_count(sound, rate) <= (1u << 22)) {
        MonoSound resampled = resample(sound, rate);
        if (resampled.samples.size() != resampled_count(sound, rate)) std::abort();
    }
    MonoSound back = read_wav(write_wav(sound));
    if (back.rate != sound.rate || back.samples != sound.samples) std::abort();
    return 0;
}
