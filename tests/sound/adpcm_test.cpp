#include <gtest/gtest.h>

#include <vector>

#include "sound/sound.h"

namespace {

struct AdpcmCase {
    const char* name;
    std::vector<uint8_t> input;
    std::vector<uint8_t> expected;
};

std::vector<uint8_t> repeat(std::vector<uint8_t> head, uint8_t value, size_t n,
                            std::vector<uint8_t> tail = {}) {
    head.insert(head.end(), n, value);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Outputs are NOT p of the predictor p after each code, low half first.
const AdpcmCase CASES[] = {
    // codes 7, 7, 0xF, 0: p = 16, 50, -23, -4
    {"rise_then_fall", {0x77, 0x0F}, {0xEF, 0xCD, 0x16, 0x03}},
    // the low half comes first: codes 0 then 7, p = 2, 18
    {"low_half_first", {0x70}, {0xFD, 0xED}},
    // sixteen 7s saturate p at 127 with the index at 48 (step 1552); then code
    // 8 gives -(1552 >> 3) = -194 (p = -67) and code 0 adds 1411 >> 3 = 176
    {"saturate_high_then_step_down", repeat({}, 0x77, 8, {0x08}),
     repeat({0xEF, 0xCD, 0x84}, 0x80, 13, {0x42, 0x92})},
    // sixteen 0xF codes saturate p at -128
    {"saturate_low", repeat({}, 0xFF, 8), repeat({0x0F, 0x31, 0x7A}, 0x7F, 13)},
    {"empty", {}, {}},
};

TEST(AdpcmDecode, MatchesHandComputedSequences) {
    for (const AdpcmCase& c : CASES) {
        std::vector<uint8_t> out(2 * c.input.size() + 1, 0xAA);
        adpcm_decode(c.input.data(), out.data(), c.input.size());
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.expected) << c.name;
        EXPECT_EQ(out.back(), 0xAA) << c.name << ": wrote past 2 x count bytes";
    }
}

TEST(AdpcmDecode, StateRunsAcrossTheWholeRecord) {
    // Decoding byte by byte with fresh state must differ from one pass: the
    // predictor and index carry over from byte to byte.
    const uint8_t in[2] = {0x77, 0x77};
    uint8_t whole[4], first[2], second[2];
    adpcm_decode(in, whole, 2);
    adpcm_decode(in, first, 1);
    adpcm_decode(in + 1, second, 1);
    EXPECT_EQ(whole[0], first[0]);
    EXPECT_NE(whole[2], second[0]);
}

}  // namespace
