/*
 * Checks compute_tone, which recomputes a range of palette entries by mixing base and target by
 * blend, then dimming by level, both in 256ths. It takes only the output palette as an argument,
 * so each test first sets the tone in the shared palettes object. The fixture loads known colours
 * there and puts the old state back afterwards.
 */
#include <gtest/gtest.h>

#include "picture/palette.h"

namespace {

class Tone : public ::testing::Test {
protected:
    void SetUp() override {
        saved = palettes;
        for (int i = 0; i < 256; ++i) {
            palettes.base[i] = {static_cast<uint8_t>(i), 200, 255};
            palettes.target[i] = {static_cast<uint8_t>(255 - i), 0, 101};
        }
        shown.fill({1, 2, 3});
    }
    void TearDown() override { palettes = saved; }
    void set_tone(int32_t first, int32_t count, int32_t blend, int32_t level) {
        palettes.tone = {first, count, blend, level};
    }
    PaletteState saved;
    std::array<Rgb, 256> shown{};
};

bool same(const Rgb& a, const Rgb& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(Tone, MixesAndDimsWithRoundingDown) {
    struct Case {
        int32_t blend, level;
        int entry;
        Rgb want;
    } cases[] = {
        {0, 256, 10, {10, 200, 255}},     // base colours unchanged
        {256, 256, 10, {245, 0, 101}},    // target colours
        {128, 256, 10, {127, 100, 178}},  // mean, rounded down
        {0, 128, 11, {5, 100, 127}},      // half brightness, rounded down
        {0, 0, 200, {0, 0, 0}},           // black
        {64, 200, 3, {50, 117, 168}},     // (192 * 3 + 64 * 252) / 256 = 65, * 200 / 256 = 50
    };
    // Each stage rounds down on its own. Blue in the last case mixes to (192 * 255 + 64 * 101) /
    // 256 = 216, then 216 * 200 / 256 = 168; carrying 216.5 into the dimming would give 169.
    for (const Case& c : cases) {
        set_tone(0, 256, c.blend, c.level);
        compute_tone(shown);
        EXPECT_TRUE(same(shown[c.entry], c.want))
            << c.blend << "/" << c.level << ": " << int(shown[c.entry].r) << ","
            << int(shown[c.entry].g) << "," << int(shown[c.entry].b);
    }
}

TEST_F(Tone, TouchesOnlyTheRange) {
    struct Case {
        int32_t first, count;
        int lo, hi;  // entries recomputed: lo .. hi - 1
    } cases[] = {
        {16, 16, 16, 32}, {250, 100, 250, 256}, {0, 0, 0, 0},
        {5, -3, 0, 0},    {255, 1, 255, 256},   {-4, 10, 0, 6},
    };
    for (const Case& c : cases) {
        // Level 0 turns recomputed entries black, so the marker colour has to be restored or black
        // from the case before would count as touched. Ranges are clipped to the table: -4 with
        // count 10 leaves entries 0 to 5.
        shown.fill({1, 2, 3});
        set_tone(c.first, c.count, 0, 0);
        compute_tone(shown);
        for (int i = 0; i < 256; ++i) {
            Rgb want = i >= c.lo && i < c.hi ? Rgb{0, 0, 0} : Rgb{1, 2, 3};
            ASSERT_TRUE(same(shown[i], want)) << c.first << "+" << c.count << " entry " << i;
        }
    }
}

TEST_F(Tone, SharedPaletteKeepsItsFlags) {
    SharedPalette sp;
    sp.fill({9, 9, 9, 0x55});
    set_tone(0, 256, 0, 256);
    compute_tone(sp);
    EXPECT_EQ(sp[7].r, 7);
    EXPECT_EQ(sp[7].g, 200);
    EXPECT_EQ(sp[7].flags, 0x55);
}

}  // namespace
