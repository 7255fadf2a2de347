// The ADPCM encoder against the player's decoder, and WAV reading.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "authoring/adpcm_encoder.h"
#include "authoring/wav.h"
#include "sound/sound.h"

namespace {

// Each code byte holds two samples, so the output is twice as long. Flipping the top bit turns the
// decoder's signed samples into unsigned ones around 128, as the encoder takes them: 0x00 becomes
// 0x80 and 0xFF becomes 0x7F.
std::vector<uint8_t> player_samples(const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> out(codes.size() * 2);
    adpcm_decode(codes.data(), out.data(), codes.size());
    for (uint8_t& b : out) b ^= 0x80;
    return out;
}

TEST(AdpcmEncoder, MatchesThePlayersDecoderAndFollowsTheSignal) {
    std::vector<uint8_t> sine, steps, noise;
    uint32_t seed = 7;
    // An odd count leaves the last code byte half used: 999 samples give 500 codes, which decode
    // to 1000 samples. The noise starts from a fixed seed, so it is the same in each run; its top
    // byte is used because the low bits of such a generator repeat quickly.
    for (int i = 0; i < 999; ++i) {
        sine.push_back(static_cast<uint8_t>(128 + std::lround(100 * std::sin(i / 15.0))));
        steps.push_back(i % 200 < 100 ? 20 : 235);
        seed = seed * 1103515245u + 12345u;
        noise.push_back(static_cast<uint8_t>(seed >> 24));
    }
    struct Case {
        const std::vector<uint8_t>* samples;
        double max_mean_error;
    };
    // The bounds on the mean error grow with how fast the signal jumps, since ADPCM codes
    // differences and lags behind a sudden step.
    for (const Case& c : {Case{&sine, 3.0}, Case{&steps, 12.0}, Case{&noise, 80.0}}) {
        std::vector<uint8_t> codes = adpcm_encode(*c.samples);
        ASSERT_EQ(codes.size(), (c.samples->size() + 1) / 2);
        std::vector<uint8_t> decoded = player_samples(codes);
        // The authoring side's own decoder must agree with the player's byte for byte, or the
        // encoder would be judged against the wrong sound.
        EXPECT_EQ(decoded, adpcm_expand(codes));
        double error = 0;
        // Runs over the input's length, which leaves out the extra decoded sample.
        for (size_t i = 0; i < c.samples->size(); ++i)
            error += std::abs(decoded[i] - (*c.samples)[i]);
        EXPECT_LT(error / c.samples->size(), c.max_mean_error);
    }
}

// Builds a WAV file in memory, with a chunk between format and data that a reader must skip. The
// RIFF size stays 0. The extensible form is 40 bytes long: the usual 16, a 2-byte count and the 22
// bytes it announces, whose format tag is followed by 14 zeros.
std::vector<uint8_t> wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, bool extensible = false) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Appends the low n bytes of v, lowest first, as WAV stores numbers.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back((v >> (8 * i)) & 0xFF);
    };
    out.insert(out.end(), {'f', 'm', 't', ' '});
    put(extensible ? 40 : 16, 4);
    put(extensible ? 0xFFFE : format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    if (extensible) {
        put(22, 2);
        put(bits, 2);
        put(0, 4);
        put(format, 2);
        out.resize(out.size() + 14, 0);
    }
    out.insert(out.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});  // odd chunk, padded
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(WavReader, ReadsCommonPcmAsEightBitMono) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<uint8_t> samples;
    };
    // Samples end up unsigned around 0x80. In the stereo row the first frame is 0x4000 and 0,
    // whose mean 0x2000 has the high byte 0x20, giving 0xA0; the second is -32768 and 0, giving
    // -64 + 128 = 0x40. The float 0x3F000000 is 0.5, giving 128 + 64 = 0xC0.
    const Case cases[] = {
        {"8-bit mono", wav(1, 1, 8000, 8, {0x00, 0x80, 0xFF}), {0x00, 0x80, 0xFF}},
        {"16-bit stereo mixes the channels",
         wav(1, 2, 22050, 16, {0x00, 0x40, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}),
         {0xA0, 0x40}},
        {"24-bit mono", wav(1, 1, 44100, 24, {0x00, 0x00, 0xC0}), {0x40}},
        {"float mono", wav(3, 1, 44100, 32, {0x00, 0x00, 0x00, 0x3F}), {0xC0}},
        {"extensible 16-bit", wav(1, 1, 11025, 16, {0xFF, 0x7F}, true), {0xFF}},
    };
    for (const Case& c : cases) {
        MonoSound s = read_wav(c.file);
        EXPECT_EQ(s.samples, c.samples) << c.what;
    }
    EXPECT_EQ(read_wav(cases[1].file).rate, 22050u);
    // A chunk claiming 0xFFFFFFF8 bytes (its size and header wrapped to 0 in
    // 32 bits once, and the reader looped for ever).
    std::vector<uint8_t> wrapping = wav(1, 1, 8000, 8, {1});
    // Keeps the 12-byte RIFF header and the 24-byte format chunk, so the oversized chunk comes
    // next.
    wrapping.resize(36);
    wrapping.insert(wrapping.end(), {'j', 'u', 'n', 'k', 0xF8, 0xFF, 0xFF, 0xFF, 0, 0});
    for (const auto& bad : {std::vector<uint8_t>{'R', 'I', 'F', 'F'}, wav(2, 1, 8000, 4, {1}),
                            wav(1, 1, 8000, 12, {1, 2}), wrapping}) {
        EXPECT_THROW(read_wav(bad), std::runtime_error);
    }
    // More samples than the caller takes: refused before they are made.
    EXPECT_THROW(read_wav(wav(1, 1, 8000, 8, {1, 2, 3}), 2), std::runtime_error);
    // The limit is inclusive: three samples pass a limit of 3.
    EXPECT_EQ(read_wav(wav(1, 1, 8000, 8, {1, 2, 3}), 3).samples.size(), 3u);
}

TEST(WavReader, ResamplesAndWritesBack) {
    MonoSound s{8000, {0, 100, 200, 250}};
    MonoSound up = resample(s, 16000);
    // Doubling the rate puts the mean between neighbours, such as 225 between 200 and 250; the
    // last sample has no successor and is repeated. Halving it takes every second sample unmixed.
    EXPECT_EQ(up.samples, (std::vector<uint8_t>{0, 50, 100, 150, 200, 225, 250, 250}));
    EXPECT_EQ(resample(s, 4000).samples, (std::vector<uint8_t>{0, 200}));
    MonoSound back = read_wav(write_wav(MonoSound{11025, {1, 2, 3}}));
    EXPECT_EQ(back.rate, 11025u);
    EXPECT_EQ(back.samples, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
