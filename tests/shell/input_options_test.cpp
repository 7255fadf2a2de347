/*
 * Checks how an option text turns into per-letter tables and how the query functions read them
 * back. The first test parses each text of one case table and compares flags and value for all
 * letters, plus the shared cursor; the second parses one fixed text and asks about letters inside
 * and outside a..z. Both go through the global input_options, which parse_input_options refills on
 * each call.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "compiler/compiler.h"
#include "shell/input_options.h"

namespace {

// Accepts lower-case a..z only: bit('a') is 1, bit('c') is 4, bit('z') is 1 << 25.
constexpr uint32_t bit(char sub) {
    return 1u << (sub - 'a');
}

struct Letter {
    uint32_t flags;
    int32_t value;
};

struct Case {
    std::string text;
    std::map<char, Letter> given;  // every other letter: flags 0, value 0
};

// Repeated groups for one letter OR their flags, but the last group sets the value, so "-a12 -ab"
// ends with 0. Digits count only directly after the letter or its one sub-letter: "-abc5" gives 0.
// Numbers wrap at 32 bits, 4294967297 becoming 1.
const Case CASES[] = {
    {"", {}},
    {"-a", {{'a', {OPTION_ALONE, 0}}}},
    {"-A3", {{'a', {OPTION_ALONE, 3}}}},
    {"/Bc12", {{'b', {bit('c'), 12}}}},
    {"-ab", {{'a', {bit('b'), 0}}}},
    {"-abc5", {{'a', {bit('b'), 0}}}},
    {"-a-b", {{'a', {OPTION_ALONE, 0}}, {'b', {OPTION_ALONE, 0}}}},
    {"--a", {{'a', {OPTION_ALONE, 0}}}},
    {"-a5 -a", {{'a', {OPTION_ALONE, 0}}}},
    {"-x5 -x", {{'x', {OPTION_ALONE, 0}}}},
    {"-ab -ac", {{'a', {bit('b') | bit('c'), 0}}}},
    {"-1", {}},
    {"- a / b", {}},
    {"-", {}},
    {"/", {}},
    {"-a-5", {{'a', {OPTION_ALONE, 0}}}},
    {"-ZZ99", {{'z', {bit('z'), 99}}}},
    {"-a12 -ab", {{'a', {OPTION_ALONE | bit('b'), 0}}}},
    {"-ab7 -a", {{'a', {OPTION_ALONE | bit('b'), 0}}}},
    {"x-q7y /r0", {{'q', {OPTION_ALONE, 7}}, {'r', {OPTION_ALONE, 0}}}},
    {"-a4294967297", {{'a', {OPTION_ALONE, 1}}}},
    {"-a2147483648", {{'a', {OPTION_ALONE, INT32_MIN}}}},
    {"-a007", {{'a', {OPTION_ALONE, 7}}}},
    {"-[a -`b -{c", {}},
    {"-a\xff", {{'a', {OPTION_ALONE, 0}}}},
    {"-\x82\xa0-c", {{'c', {OPTION_ALONE, 0}}}},
    {std::string("-a\0-b", 5), {{'a', {OPTION_ALONE, 0}}}},
};

TEST(InputOptions, ParsesEveryText) {
    // No reset between rows: each parse must clear what the previous text set.
    for (const Case& c : CASES) {
        parse_input_options(c.text);
        // The shared cursor is left at the end of the text (its first zero byte).
        EXPECT_EQ(text_cursor.offset(), std::string(c.text.c_str()).size()) << '"' << c.text << '"';
        // Index 26, one past z, must stay zero even after "-{c".
        for (int i = 0; i < 27; ++i) {
            char letter = static_cast<char>('a' + i);
            auto it = c.given.find(letter);
            Letter want = (i < 26 && it != c.given.end()) ? it->second : Letter{0, 0};
            EXPECT_EQ(input_options.option_flags[i], want.flags)
                << '"' << c.text << "\" " << letter;
            EXPECT_EQ(input_options.option_values[i], want.value)
                << '"' << c.text << "\" " << letter;
            EXPECT_EQ(input_options.letter_bits[i], 1u << i);
        }
    }
}

TEST(InputOptions, TestsReadTheTables) {
    parse_input_options("-ab -c9 -d");
    // Letters here are zero-based indexes, 0 for a up to 25 for z.
    struct Case {
        int32_t letter, sub;
        int given, pair;
        int32_t value;
    };
    const Case cases[] = {
        {0, 1, 1, 1, 0},                      // a with b
        {0, 2, 1, 0, 0},                      // a without c
        {1, 0, 0, 0, 0},                      // b not given
        {2, 2, 1, 0, 9},                      // c alone, value 9
        {3, 3, 1, 0, 0},   {-1, 0, 0, 0, 0},  // outside a..z: nothing
        {26, 26, 0, 0, 0}, {0, 26, 1, 0, 0},  // the alone bit is not a sub-letter
        {0, -1, 1, 0, 0},  {1000, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(option_given(c.letter), c.given) << c.letter;
        EXPECT_EQ(option_pair(c.letter, c.sub), c.pair) << c.letter << "," << c.sub;
        EXPECT_EQ(option_value(c.letter), c.value) << c.letter;
    }
    // An empty text must wipe the 9 stored for c.
    parse_input_options("");
    EXPECT_EQ(option_given(2), 0);
    EXPECT_EQ(option_value(2), 0);
}

}  // namespace
