// The option parser: "-" or "/", a letter, an optional second letter, an
// optional decimal value; everything else is skipped.
#include "shell/input_options.h"

#include "compiler/compiler.h"

namespace {

// Index after the 26 letters; its bit marks an option letter given without a second letter.
constexpr int ALONE_ENTRY = 26;

int lower(uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

bool is_letter(int c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

void parse_input_options(const std::string& text) {
    clear_input_options();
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
            cur.advance();
            continue;
        }
        int li = l - 'a';
        if (is_letter(m)) {
            input_options.option_flags[li] |= input_options.letter_bits[m - 'a'];
            cur.advance(3);
        } else {
            input_options.option_flags[li] |= input_options.letter_bits[ALONE_ENTRY];
            cur.advance(2);
        }
        uint8_t c = cur.at();
        input_options.option_values[li] = (c >= '0' && c <= '9') ? read_number() : 0;
    }
}
