#include "text/cp932.h"

#include <gtest/gtest.h>

TEST(Cp932, ConvertsAsciiKanaAndKanji) {
    EXPECT_EQ(cp932_to_utf8("abc"), "abc");
    // Half-width katakana and a two-byte kanji (0x8D 0x5C is U+69CB).
    EXPECT_EQ(cp932_to_utf8("\xB1\x8D\x5C"), "\xEF\xBD\xB1\xE6\xA7\x8B");
}

TEST(Cp932, BadBytesBecomeReplacementCharacters) {
    // A lead byte with no trail byte at the end, and an unassigned byte.
    EXPECT_EQ(cp932_to_utf8("a\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(cp932_to_utf8(std::string("\xA0z", 2)), "\xEF\xBF\xBDz");
}

TEST(Cp932, RoundTripsFromUtf8) {
    std::string text = "構文エラー!";
    EXPECT_EQ(cp932_to_utf8(utf8_to_cp932(text)), text);
}
