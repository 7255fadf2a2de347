// The option tables and the tests that scripts and section lines make on them.
#include "config/input_options.h"

InputOptions input_options;

namespace {

// Entry after letters 0..25; its mask, 1u << 26, equals OPTION_ALONE.
constexpr int ALONE_ENTRY = 26;

bool in_range(int32_t letter) {
    return letter >= 0 && letter < ALONE_ENTRY;
}

}  // namespace

void clear_input_options() {
    // The inclusive bound resets entry 26 too, which in_range keeps from the tests.
    for (int i = 0; i <= ALONE_ENTRY; ++i) {
        input_options.option_flags[i] = 0;
        input_options.option_values[i] = 0;
        input_options.letter_bits[i] = 1u << i;
    }
}

// Any set bit counts, OPTION_ALONE included.
int option_given(int32_t letter) {
    return in_range(letter) && input_options.option_flags[letter] != 0 ? 1 : 0;
}

int option_pair(int32_t letter, int32_t sub_letter) {
    if (!in_range(letter) || !in_range(sub_letter)) return 0;
    // The masks start as zero, so clear_input_options must fill them first; sub-letter 2 then
    // tests 1u << 2 = 4.
    return (input_options.option_flags[letter] & input_options.letter_bits[sub_letter]) != 0 ? 1
                                                                                             : 0;
}

int32_t option_value(int32_t letter) {
    return in_range(letter) ? input_options.option_values[letter] : 0;
}
