// Input options: letter options given on the command line or in the option
// dialog, as the tables scripts and section lines test. The shell's parser
// (shell/input_options.h) fills them.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t OPTION_ALONE = 1u << 26;

struct InputOptions {
    std::array<uint32_t, 27> option_flags{};
    std::array<int32_t, 27> option_values{};
    std::array<uint32_t, 27> letter_bits{};
};

extern InputOptions input_options;

// Every letter's flags and value 0 and `letter_bits` its fixed masks: the
// state each parse starts from, and what CMD_RESET_OPTIONS leaves.
void clear_input_options();

// The tests of the option expressions: Ox, Oxy and O2x. Letter indexes
// outside 0..25 test nothing.
int option_given(int32_t letter);
int option_pair(int32_t letter, int32_t sub_letter);
int32_t option_value(int32_t letter);
