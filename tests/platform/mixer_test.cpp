/*
 * Mixes short 8-bit sounds into 16-bit output and checks single samples against values worked out
 * by hand. The segment helper wraps raw samples with a rate and a start time, and the mix helper
 * renders a list of segments from a given output sample on. The tests then cover placement in
 * time, interpolation, clipping, looping and mixing in pieces. Source samples are centred on 128
 * and scaled by 256.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless/mixer.h"

namespace {

MixSegment segment(std::vector<uint8_t> samples, int32_t rate, uint64_t start_ms = 0) {
    MixSegment s;
    s.samples = std::make_shared<const std::vector<uint8_t>>(std::move(samples));
    s.rate = rate;
    s.start_ms = start_ms;
    // A source sample counts as 1000 units, so the default limit is one pass; a looping segment
    // has to raise it.
    s.limit_units = s.samples->size() * 1000;
    return s;
}

std::vector<int16_t> mix(const std::vector<MixSegment>& segs, size_t count, uint64_t first = 0) {
    // Filled with a value other than silence, so that a sample the mixer leaves unwritten shows
    // up.
    std::vector<int16_t> out(count, 12345);
    mix_segments(segs, first, count, out.data());
    return out;
}

TEST(Mixer, PlacesASoundExactlyInVirtualTime) {
    // 10 ms at 44100 Hz starting at tick 10: output samples 441 .. 881.
    auto out = mix({segment(std::vector<uint8_t>(441, 0xC0), CAPTURE_RATE, 10)}, 1000);
    EXPECT_EQ(out[440], 0);
    EXPECT_EQ(out[441], 64 * 256);
    EXPECT_EQ(out[881], 64 * 256);
    EXPECT_EQ(out[882], 0);
    EXPECT_EQ(out[999], 0);
}

TEST(Mixer, StartsBetweenOutputSamples) {
    // Tick 1 lies at output sample 44.1: the first sample heard is 45, taken
    // 0.9 output samples into the source.
    auto ramp = std::vector<uint8_t>(100);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(100 + i);
    auto out = mix({segment(ramp, CAPTURE_RATE, 1)}, 60);
    EXPECT_EQ(out[44], 0);
    EXPECT_NEAR(out[45], (100 - 128 + 0.9) * 256, 2);
    EXPECT_NEAR(out[46], (100 - 128 + 1.9) * 256, 2);
}

TEST(Mixer, InterpolatesWhenResampling) {
    // A ramp of 2 per source sample at half the output rate rises 1 per output sample.
    std::vector<uint8_t> ramp(60);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(128 + 2 * i);
    auto out = mix({segment(ramp, CAPTURE_RATE / 2)}, 100);
    // Output 1 lies halfway between source values 128 and 130, so it is 129, or 256 after centring
    // and scaling.
    for (int n = 0; n < 100; ++n) EXPECT_NEAR(out[n], n * 256, 1) << n;
    // Three times the output rate skips source samples.
    auto fast = mix({segment(ramp, 3 * CAPTURE_RATE)}, 20);
    for (int n = 0; n < 20; ++n) EXPECT_EQ(fast[n], 6 * n * 256) << n;
}

TEST(Mixer, SumsAndClips) {
    std::vector<MixSegment> loud, quiet, mixed;
    for (int i = 0; i < 4; ++i) {
        loud.push_back(segment(std::vector<uint8_t>(10, 0xFF), 8000 * (i + 1)));
        quiet.push_back(segment(std::vector<uint8_t>(10, 0x00), 11025 * (i + 1)));
    }
    // Four times 127 * 256 is 130048, far beyond 16 bits, so the sum must clip and not wrap.
    EXPECT_EQ(mix(loud, 1)[0], 32767);
    EXPECT_EQ(mix(quiet, 1)[0], -32768);
    mixed = {segment({0xA0}, CAPTURE_RATE), segment({0x70}, CAPTURE_RATE)};
    EXPECT_EQ(mix(mixed, 1)[0], (0x20 - 0x10) * 256);
}

TEST(Mixer, LoopsWrapAndLimitsEnd) {
    MixSegment s = segment({0x90, 0xA0, 0xB0}, CAPTURE_RATE);
    s.wrap = true;
    s.limit_units = MIX_UNLIMITED;
    auto out = mix({s}, 12);
    for (int n = 0; n < 12; ++n) EXPECT_EQ(out[n], (0x10 + 0x10 * (n % 3)) * 256) << n;
    s.limit_units = 2 * 3 * 1000;  // two passes
    out = mix({s}, 12);
    EXPECT_EQ(out[5], 0x30 * 256);
    EXPECT_EQ(out[6], 0);
    s.limit_units = MIX_UNLIMITED;
    // The end equals the start time, which leaves no room for even one sample.
    s.end_ms = 0;  // cut off at once
    EXPECT_EQ(mix({s}, 3), std::vector<int16_t>(3, 0));
}

TEST(Mixer, PiecesAddUpToTheWhole) {
    std::vector<MixSegment> segs;
    std::vector<uint8_t> noise(5000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 97 + (i >> 3));
    const int32_t rates[] = {11025, 16540, 22050, 48000};
    for (int i = 0; i < 4; ++i) {
        segs.push_back(segment(noise, rates[i], 3 * i + 1));
        segs.back().wrap = i % 2 == 1;
        if (segs.back().wrap) segs.back().limit_units = MIX_UNLIMITED;
    }
    auto whole = mix(segs, 20000);
    std::vector<int16_t> pieces;
    // 777 does not divide 20000, so the last piece has 575 samples. Each piece must find its
    // source positions from its first output sample alone; rounding carried from piece to piece
    // would show as a difference.
    for (size_t first = 0; first < whole.size(); first += 777) {
        auto part = mix(segs, std::min<size_t>(777, whole.size() - first), first);
        pieces.insert(pieces.end(), part.begin(), part.end());
    }
    EXPECT_EQ(pieces, whole);
}

}  // namespace
