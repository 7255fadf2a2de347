// The script compiler: statement and operand compiler, compile driver and
// the shared text cursor with its decimal reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Why a compile failed, set where the error is raised; the tools turn it
// into words for the author. The player shows only the five bytes.
enum class SyntaxCause : uint8_t {
    NONE,
    MISSING_END,          // the text ends before the end statement
    UNKNOWN_KEYWORD,      // no keyword matches at the cursor
    ELSE_WITHOUT_BLOCK,   // the statement after `else` is not `{`
    LABEL_NUMBER,         // `#` not followed by a number
    TOO_MANY_LABELS,      // a 257th label
    TOO_MANY_LOOPS,       // a 4,096th instruction of the bracket family
    TOO_MANY_BLOCKS,      // a 4,096th instruction of the brace family
    BLANK_AFTER_KEYWORD,  // a blank between a keyword and its operands
    BLANK_AFTER_COMMA,    // a blank between a comma and the next operand
    TOO_FEW_OPERANDS,
    TOO_MANY_OPERANDS,
    BAD_OPERAND,           // no operand form begins with this character
    VARIABLE_NUMBER,       // `@` or `@@` not followed by a number
    VARIABLE_RANGE,        // a variable number outside 0..1023
    MULTIPLIER_NUMBER,     // `*` not followed by a number
    OFFSET_NUMBER,         // `+` or `-` not followed by a number
    AFTER_VARIABLE,        // a variable reference followed by another character
    OPTION_LETTER,         // an option test without a lower-case letter
    LOOP_COUNT_FORM,       // a `[l` count of more than one word
    LOOP_END_FORM,         // `]` with an expression operand
    CODE_AREA_FULL,        // the program does not fit the word-code area
    UNCLOSED_LOOP,         // a bracket opener without a closer
    COUNTED_LOOP_END,      // `[l` closed by a conditional closer
    CONDITIONAL_LOOP_END,  // a conditional opener closed by a conditional closer
    UNOPENED_LOOP_END,     // a bracket closer that no opener claims
    UNCLOSED_BLOCK,        // a brace opener without a closer
};

constexpr size_t NO_TEXT_OFFSET = static_cast<size_t>(-1);

// Where the last syntax error was found (offset of the cursor and the five
// bytes there) and why. `keyword` and `keyword_offset` name the statement
// being compiled (for link errors, the opener or the unclaimed closer);
// `closer_offset` is the closer of a mismatched pair.
struct SyntaxErrorInfo {
    size_t offset = 0;
    uint8_t near[5] = {};
    SyntaxCause cause = SyntaxCause::NONE;
    int keyword = -1;  // keyword number, or -1
    size_t keyword_offset = NO_TEXT_OFFSET;
    int operands = 0;  // operands given, for the operand-count errors
    size_t closer_offset = NO_TEXT_OFFSET;
    int closer_keyword = -1;
};
extern SyntaxErrorInfo last_syntax_error;

// Things a script probably did not mean, noted by a compile when
// `compiler.note_warnings` is set; they never change the words compiled.
enum class WarningCause : uint8_t {
    UNDEFINED_LABEL,   // jmp/call to a label number that no `#` defines
    NUMBER_WRAPS,      // a number outside the signed 32-bit range
    LABEL_TWICE,       // a label number defined again; the first one is found
    TEXT_AFTER_END,    // more text on the line of the end statement
    UNREACHABLE_TEXT,  // statements on the lines after the end statement
};

struct CompileWarning {
    WarningCause cause;
    size_t offset;                         // in the text
    int32_t value = 0;                     // the label number, or the value a number reads as
    size_t other_offset = NO_TEXT_OFFSET;  // the first definition of a label
};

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
    std::array<uint32_t, BLOCK_TABLE_CAPACITY> text_offsets{};  // of each keyword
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
    // The statement being compiled: its keyword number and text offset.
    int statement_keyword = -1;
    size_t statement_offset = 0;
    // Warnings, for the tools; the player leaves note_warnings off.
    bool note_warnings = false;
    std::vector<CompileWarning> warnings;
    std::array<uint32_t, LABEL_CAPACITY> label_offsets{};  // text offset of each `#`
};

extern CompilerState compiler;

// What report_syntax_error throws; only compile_script catches it.
struct SyntaxError {};

// Records the cursor, the five bytes there, `cause` and the statement in
// last_syntax_error and unwinds to compile_script.
[[noreturn]] void report_syntax_error(SyntaxCause cause, int operands = 0);

// The statement pass: compiles from the cursor up to and including `\`.
void compile_statements();

// Compiles one operand at the cursor: 0 when it wrote a plain number, 1 when
// it wrote an expression.
int compile_operand();

// read_number for a number the script gives as a value: one outside the
// signed 32-bit range is noted as a warning (it wraps). `negated`: a '-'
// just passed makes the value negative.
int32_t read_value(bool negated = false);

// Writes one word at the write position; a program that does not fit the
// area is a syntax error at the cursor.
void write_word(uint32_t word);
