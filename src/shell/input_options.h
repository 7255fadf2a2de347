// Input options: letter options given on the command line or in the option
// dialog, tested by scripts and by section lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr uint32_t OPTION_ALONE = 1u << 26;

struct InputOptions {
    std::array<uint32_t, 27> option_flags{};
    std::array<int32_t, 27> option_values{};
    std::array<uint32_t, 27> letter_bits{};
};

extern InputOptions input_options;

// Resets the tables and parses `text`.
void parse_input_options(const std::string& text);

// The tests of the option expressions: Ox, Oxy and O2x. Letter indexes
// outside 0..25 test nothing.
int option_given(int32_t letter);
int option_pair(int32_t letter, int32_t sub_letter);
int32_t option_value(int32_t letter);
