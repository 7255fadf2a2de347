// The script compiler: statement and operand compiler, compile driver and
// the shared text cursor with its decimal reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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
    // Steps past `n` bytes, never beyond `end`.
    void advance(size_t n = 1) {
        size_t left = pos < end ? static_cast<size_t>(end - pos) : 0;
        pos += n < left ? n : left;
    }
};

extern TextCursor text_cursor;

// Points the shared cursor at `size` bytes of text (the text itself, without
// the zero padding that follows it).
void set_text_cursor(const uint8_t* text, size_t size);

// Optional '-', then every decimal digit; 32-bit wrap-around. Never fails.
int32_t read_number();

// Compiles the text at the cursor into the word-code area from word 0 and
// links it. Returns 1 when compiled and linked, 0 on a syntax error, which
// `last_syntax_error` describes; the caller reports it.
int compile_script();

// Where the last syntax error was found (offset of the cursor and the five
// bytes there).
struct SyntaxErrorInfo {
    size_t offset = 0;
    uint8_t near[5] = {};
};
extern SyntaxErrorInfo last_syntax_error;

// The player's message for the last syntax error (UTF-8): "構文エラー!" and
// the five bytes at the cursor in brackets.
std::string syntax_error_message();

// Places in the link pass's lists; the instruction that fills the last place
// is rejected, so each family holds at most 4,095 instructions.
constexpr int BLOCK_TABLE_CAPACITY = 4096;

// Code positions of the instruction words of one family in source order:
// the bracket family (opcodes 0..15) or the brace family (16..31).
struct BlockTable {
    std::array<CodePosition, BLOCK_TABLE_CAPACITY> entries{};
    int count = 0;
};

// Previous statement when there is none (start, after a label definition):
// neither `else` nor `}`.
constexpr uint32_t NO_STATEMENT = 0x100;

struct CompilerState {
    CodePosition write_position = 0;  // next word of the area to be written
    BlockTable BracketTable;
    BlockTable BraceTable;
    uint32_t previous_statement = NO_STATEMENT;  // opcode of the last instruction
    // The window title a title line of the script gave (CP932 bytes), if any.
    std::optional<std::string> window_title;
};

extern CompilerState compiler;

// What report_syntax_error throws; only compile_script catches it.
struct SyntaxError {};

// Records the cursor and the five bytes there in last_syntax_error and
// unwinds to compile_script.
[[noreturn]] void report_syntax_error();

// The statement pass: compiles from the cursor up to and including `\`.
void compile_statements();

// Compiles one operand at the cursor: 0 when it wrote a plain number, 1 when
// it wrote an expression.
int compile_operand();

// Writes one word at the write position; a program that does not fit the
// area is a syntax error at the cursor.
void write_word(uint32_t word);
