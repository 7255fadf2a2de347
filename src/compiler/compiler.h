// The script compiler: statement and operand compiler, compile driver and
// the shared text cursor with its decimal reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler/word_code.h"

// The shared parsing position of the compiler, the loader's version check and
// the shell's switch and option parsers. Bytes at or after `end` read as 0, as
// the zero padding after a loaded text does, so no reader leaves the buffer.
struct TextCursor {
    const uint8_t* begin = nullptr;
    const uint8_t* pos = nullptr;
    const uint8_t* end = nullptr;

    uint8_t at(ptrdiff_t k = 0) const {
        const uint8_t* p = pos + k;
        return (p >= begin && p < end) ? *p : 0;
    }
    size_t offset() const { return static_cast<size_t>(pos - begin); }
};

extern TextCursor text_cursor;

// Points the shared cursor at `size` bytes of text.
void set_text_cursor(const uint8_t* text, size_t size);

// Optional '-', then every decimal digit; 32-bit wrap-around. Never fails.
int32_t read_number();

// Compiles the text at the cursor into the word-code area from word 0 and
// links it. Returns 1 when compiled and linked, 0 after the syntax-error
// report has been shown.
int compile_script();

// Where the last syntax error was reported (offset of the cursor and the five
// bytes there), for tools that report it in their own form.
struct SyntaxErrorInfo {
    size_t offset = 0;
    uint8_t near[5] = {};
};
extern SyntaxErrorInfo last_syntax_error;
