// The option parser on any text: it never reads outside the text, and every
// table entry it writes obeys the table's rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/input_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    parse_input_options(text);
    for (int i = 0; i < 27; ++i) {
        if (input_options.letter_bits[i] != (1u << i)) std::abort();
        // Only sub-letter bits and the alone bit can be set.
        if (input_options.option_flags[i] & ~((1u << 27) - 1)) std::abort();
        if (input_options.option_values[i] != 0 && input_options.option_flags[i] == 0) std::abort();
    }
    if (input_options.option_flags[26] != 0 || input_options.option_values[26] != 0) std::abort();
    return 0;
}
