// The option parser and the tests that scripts and section lines make on
// its tables.
#include "shell/input_options.h"

#include "compiler/compiler.h"

InputOptions input_options;

namespace {

// Index after the 26 letters; its bit marks an option letter given without a second letter.
constexpr int ALONE_ENTRY = 26;

int lower(uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

bool is_letter(int c) {
    return c >= 'a' && c <= 'z';
}

bool in_range(int32_t letter) {
    // ALONE_ENTRY itself is refused, so option_pair cannot ask for the lone mark.
    return letter >= 0 && letter < ALONE_ENTRY;
}

}  // namespace

void parse_input_options(const std::string& text) {
    for (int i = 0; i <= ALONE_ENTRY; ++i) {
        input_options.option_flags[i] = 0;
        input_options.option_values[i] = 0;
        input_options.letter_bits[i] = 1u << i;
    }
    // The shared cursor reads the text as C text: a zero byte ends it.
    set_text_cursor(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    TextCursor& cur = text_cursor;
    while (cur.at() != 0) {
        if (cur.at() != '-' && cur.at() != '/') {
            cur.advance();
            continue;
        }
        int l = lower(cur.at(1));
        int m = lower(cur.at(2));
        if (!is_letter(l)) {
            // Moving on by one character lets the next one start an option, so "--a" still gives
            // option a.
            cur.advance();
            continue;
        }
        int li = l - 'a';
        if (is_letter(m)) {
            // Bits gather over repeated options: "-ab -ac" sets bits 1 and 2 in entry 0.
            input_options.option_flags[li] |= input_options.letter_bits[m - 'a'];
            cur.advance(3);
        } else {
            input_options.option_flags[li] |= input_options.letter_bits[ALONE_ENTRY];
            cur.advance(2);
        }
        uint8_t c = cur.at();
        // The value is overwritten each time, unlike the flags: after "-a5 -ab" entry 0 has bits
        // 26 and 1, but its value is 0.
        input_options.option_values[li] = (c >= '0' && c <= '9') ? read_number() : 0;
    }
}

int option_given(int32_t letter) {
    // Any form counts, since a lone letter sets a bit too.
    return in_range(letter) && input_options.option_flags[letter] != 0 ? 1 : 0;
}

int option_pair(int32_t letter, int32_t sub_letter) {
    if (!in_range(letter) || !in_range(sub_letter)) return 0;
    return (input_options.option_flags[letter] & input_options.letter_bits[sub_letter]) != 0 ? 1
                                                                                             : 0;
}

int32_t option_value(int32_t letter) {
    return in_range(letter) ? input_options.option_values[letter] : 0;
}
