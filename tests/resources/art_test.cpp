// The pieces the built-in art is drawn with: the reduction to 256 colours,
// the pixel font and the display letters.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "resources/art/canvas.h"
#include "resources/art/letterforms.h"
#include "resources/art/pixel_font.h"
#include "resources/art/quantize.h"

namespace {

Rgb entry(const IndexedImage& image, int i) {
    return {double(image.palette[i * 3]), double(image.palette[i * 3 + 1]),
            double(image.palette[i * 3 + 2])};
}

double brightness(Rgb c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

TEST(Quantize, FewColoursAreKeptExactly) {
    // 200 colours and black in vertical strips.
    Canvas c(201, 3);
    c.fill([](double x, double) {
        const int i = static_cast<int>(x);
        return i == 0 ? Rgb{} : Rgb{double(i), double(255 - i), double(i * 7 % 256)};
    });
    const IndexedImage image = quantize(c);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 201; ++x) {
            const Rgb want = c.colour(x, y), got = entry(image, image.at(x, y));
            ASSERT_TRUE(want.r == got.r && want.g == got.g && want.b == got.b) << x << "," << y;
        }
    }
    EXPECT_EQ(image.at(0, 0), 0);
}

TEST(Quantize, ManyColoursComeCloseWithBlackFirstAndDarkToLight) {
    // 65,536 colours: red across, green down, blue along the diagonal.
    Canvas c(256, 256);
    c.fill([](double x, double y) { return Rgb{x - 0.5, y - 0.5, (x + y - 1) / 2}; });
    const IndexedImage image = quantize(c);
    EXPECT_EQ(image.palette[0] | image.palette[1] | image.palette[2], 0);
    std::set<uint8_t> used(image.pixels.begin(), image.pixels.end());
    EXPECT_EQ(used.size(), 256u) << "every entry earns its place";
    for (int i = 2; i < 256; ++i)
        EXPECT_LE(brightness(entry(image, i - 1)), brightness(entry(image, i)));

    double worst = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const Rgb want = c.colour(x, y), got = entry(image, image.at(x, y));
            const double d =
                std::abs(want.r - got.r) + std::abs(want.g - got.g) + std::abs(want.b - got.b);
            worst = std::max(worst, d);
        }
    }
    // 255 boxes over a 256 x 256 plane of colours: about 16 steps a side.
    EXPECT_LT(worst, 40);
}

TEST(PixelFont, GlyphsLandOnWholePixelsAtTheirScale) {
    // "T" at 2 pixels per font pixel from (10, 20): a bar 10 wide and 2 high,
    // a stem 2 wide under its middle down to the cap height of 14.
    const Shape t = pixel_text("T", 10, 20, 2);
    EXPECT_EQ(pixel_text_width("T", 2), 10);
    auto on = [&](int x, int y) { return t(x + 0.5, y + 0.5); };
    for (int x = 10; x < 20; ++x) EXPECT_TRUE(on(x, 20) && on(x, 21)) << x;
    EXPECT_FALSE(on(9, 20));
    EXPECT_FALSE(on(20, 20));
    for (int y = 22; y < 34; ++y) {
        EXPECT_TRUE(on(14, y) && on(15, y)) << y;
        EXPECT_FALSE(on(13, y) || on(16, y)) << y;
    }
    EXPECT_FALSE(on(14, 34));
    // One clear pixel between glyphs.
    EXPECT_EQ(pixel_text_width("TT"), 5 + 1 + 5);
}

TEST(PixelFont, EveryGlyphFitsItsCellAndOthersAreRefused) {
    std::string all;
    for (char ch = 'a'; ch <= 'z'; ++ch) all += ch;
    for (char ch = 'A'; ch <= 'Z'; ++ch) all += ch;
    for (char ch = '0'; ch <= '9'; ++ch) all += ch;
    all += " .,-:/()!'+";
    EXPECT_NO_THROW(pixel_text(all, 0, 0));
    for (const char* bad : {"a~", "\xE3", "tab\there"}) {
        EXPECT_THROW(pixel_text_width(bad), std::invalid_argument) << bad;
    }
}

TEST(DisplayWord, HasOnlyTheWordMarksLetters) {
    EXPECT_GT(display_word("TAVRO").width, 4);
    EXPECT_THROW(display_word("TAVRX"), std::invalid_argument);
    EXPECT_THROW(display_word("tavro"), std::invalid_argument);
}

}  // namespace
