/*
 * Keeps the one cursor all operand and statement parsing shares; the text is not copied, so it
 * must outlive the compile.
 */
#include "compiler/compiler.h"

TextCursor text_cursor;

void set_text_cursor(const uint8_t* text, size_t size) {
    text_cursor.begin = text;
    text_cursor.pos = text;
    text_cursor.end = text + size;
}

int32_t read_number() {
    bool negative = false;
    if (text_cursor.at() == '-') {
        negative = true;
        text_cursor.advance();
    }
    // Unsigned, so overlong numbers wrap modulo 2^32; no digits give 0.
    uint32_t value = 0;
    for (uint8_t c = text_cursor.at(); c >= '0' && c <= '9'; c = text_cursor.at()) {
        value = value * 10 + (c - '0');
        text_cursor.advance();
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}
