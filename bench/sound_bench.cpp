// The capture mixer: four channels at different rates mixed into one second
// of 16-bit output, beside a plain copy of the same number of samples.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/headless/mixer.h"

namespace {

constexpr size_t OUTPUT_SAMPLES = CAPTURE_RATE;  // one second

std::vector<MixSegment> four_channels() {
    const int32_t rates[] = {11025, 16540, 22050, 48000};
    std::vector<MixSegment> segs;
    for (int i = 0; i < 4; ++i) {
        // One second of 8-bit samples at the channel's own rate.
        auto data = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(rates[i]));
        // Cut to a byte, the pattern takes all 256 values before it repeats: k = 9 on channel 0
        // gives 279 - 256 = 23.
        for (size_t k = 0; k < data->size(); ++k) (*data)[k] = static_cast<uint8_t>(k * 31 + i);
        MixSegment s;
        s.samples = data;
        s.rate = rates[i];
        s.start_ms = static_cast<uint64_t>(i);
        // The data lasts one second while the benchmark asks for ever later ones, so the channels
        // have to repeat without a limit to keep all four in the mix.
        s.wrap = true;
        s.limit_units = MIX_UNLIMITED;
        segs.push_back(s);
    }
    return segs;
}

void BM_MixFourChannels(benchmark::State& state) {
    auto segs = four_channels();
    std::vector<int16_t> out(OUTPUT_SAMPLES);
    uint64_t first = 0;
    for (auto _ : state) {
        mix_segments(segs, first, out.size(), out.data());
        benchmark::DoNotOptimize(out.data());
        first += OUTPUT_SAMPLES;
    }
    // Counts output samples, not the four inputs behind each, so the rate compares directly with
    // the copy's.
    state.SetItemsProcessed(state.iterations() * OUTPUT_SAMPLES);
}
BENCHMARK(BM_MixFourChannels);

void BM_CopySameSamples(benchmark::State& state) {
    std::vector<int16_t> in(OUTPUT_SAMPLES, 7), out(OUTPUT_SAMPLES);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), out.size() * sizeof(int16_t));
        benchmark::DoNotOptimize(out.data());
        // Makes the copied samples count as read, so the compiler can't drop the repeated copy.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * OUTPUT_SAMPLES);
}
BENCHMARK(BM_CopySameSamples);

}  // namespace
