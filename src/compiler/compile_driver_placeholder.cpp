// Minimal compile driver until the compiler is built: the shared text
// cursor and decimal reader, and a compile that accepts any text holding the
// end statement.
#include "compiler/compiler.h"

TextCursor text_cursor;
SyntaxErrorInfo last_syntax_error;

void set_text_cursor(const uint8_t* text, size_t size) {
    text_cursor.begin = text;
    text_cursor.pos = text;
    text_cursor.end = text + size;
}

int32_t read_number() {
    uint32_t v = 0;
    bool negative = false;
    if (text_cursor.at() == '-') {
        negative = true;
        ++text_cursor.pos;
    }
    while (text_cursor.at() >= '0' && text_cursor.at() <= '9') {
        v = v * 10 + (text_cursor.at() - '0');
        ++text_cursor.pos;
    }
    return static_cast<int32_t>(negative ? 0u - v : v);
}

// Accepts any script that contains the end statement.
int compile_script() {
    uint32_t n = 0;
    while (text_cursor.pos < text_cursor.end) {
        if (text_cursor.at() == '\\') {
            word_code[n++] = OP_END;
            return 1;
        }
        ++text_cursor.pos;
    }
    return 0;
}
