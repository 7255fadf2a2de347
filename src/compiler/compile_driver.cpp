// The compile driver: tables, the statement pass, the link pass and the
// syntax-error report with its recovery point.
#include <algorithm>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/keyword_table.h"
#include "text/cp932.h"

WordCode word_code;
LabelTable label_table;
CompilerState compiler;
SyntaxErrorInfo last_syntax_error;

namespace {

uint32_t opcode_at(CodePosition position) {
    return word_code[position] & 0xFF;
}

// For every opener of `table` the index of its matching closer, or -1. An
// entry with opcode below `closer_from` opens, any other closes; the match
// is the first later entry at which the nesting depth falls below zero.
std::vector<int> match_openers(const BlockTable& table, uint32_t closer_from) {
    std::vector<int> match(table.count, -1);
    std::vector<int> open;
    for (int i = 0; i < table.count; ++i) {
        if (opcode_at(table.entries[i]) < closer_from) {
            open.push_back(i);
        } else if (!open.empty()) {
            match[open.back()] = i;
            open.pop_back();
        }
    }
    return match;
}

int keyword_of_opcode(uint32_t opcode) {
    return opcode == OP_END ? KEYWORD_END : static_cast<int>(opcode) + 3;
}

// Fills last_syntax_error from the cursor and the statement being compiled.
void record_syntax_error(SyntaxCause cause, int operands) {
    SyntaxErrorInfo& e = last_syntax_error;
    e = SyntaxErrorInfo{};
    e.offset = text_cursor.offset();
    for (int k = 0; k < 5; ++k) e.near[k] = text_cursor.at(k);
    e.cause = cause;
    e.keyword = compiler.statement_keyword;
    e.keyword_offset = compiler.statement_offset;
    e.operands = operands;
}

// A link-pass error names entry `at` of `table` (and a closer, for a pair
// that does not match); the cursor stays after the end statement.
[[noreturn]] void report_link_error(SyntaxCause cause, const BlockTable& table, int at,
                                    int closer = -1) {
    compiler.statement_keyword = keyword_of_opcode(opcode_at(table.entries[at]));
    compiler.statement_offset = table.text_offsets[at];
    record_syntax_error(cause, 0);
    if (closer >= 0) {
        last_syntax_error.closer_keyword = keyword_of_opcode(opcode_at(table.entries[closer]));
        last_syntax_error.closer_offset = table.text_offsets[closer];
    }
    throw SyntaxError{};
}

void link_brackets() {
    const BlockTable& table = compiler.BracketTable;
    const std::vector<int> match = match_openers(table, OP_LOOP_END_FIRST);
    std::vector<bool> claimed(table.count, false);
    for (int i = 0; i < table.count; ++i) {
        const CodePosition at = table.entries[i];
        const uint32_t op = opcode_at(at);
        if (op < OP_LOOP_END_FIRST) {
            if (match[i] < 0) report_link_error(SyntaxCause::UNCLOSED_LOOP, table, i);
            const CodePosition closer = table.entries[match[i]];
            const uint32_t closer_op = opcode_at(closer);
            if (op == OP_LOOP_COUNTED && closer_op != OP_LOOP_END)
                report_link_error(SyntaxCause::COUNTED_LOOP_END, table, i, match[i]);
            if (op < OP_LOOP_COUNTED && closer_op < OP_LOOP_END)
                report_link_error(SyntaxCause::CONDITIONAL_LOOP_END, table, i, match[i]);
            word_code[at + 1] = closer;
            word_code[closer + 1] = at;
            claimed[match[i]] = true;
        } else if (!claimed[i]) {
            report_link_error(SyntaxCause::UNOPENED_LOOP_END, table, i);
        }
    }
}

void link_braces() {
    const BlockTable& table = compiler.BraceTable;
    const std::vector<int> match = match_openers(table, OP_ELSE);
    for (int i = 0; i < table.count; ++i) {
        const CodePosition at = table.entries[i];
        if (opcode_at(at) >= OP_ELSE) continue;
        if (match[i] < 0) report_link_error(SyntaxCause::UNCLOSED_BLOCK, table, i);
        word_code[at + 1] = table.entries[match[i]];
    }
}

bool label_defined(int32_t number) {
    for (int i = 0; i < label_table.count; ++i)
        if (label_table.entries[i].number == number) return true;
    return false;
}

// Text after the end statement is never read: more of its own line is
// noted, and the first later line that holds more than blanks or a comment.
// A DOS end-of-file byte or a NUL ends the text here.
void note_text_after_end() {
    const uint8_t* const saved = text_cursor.pos;
    bool end_line = true;
    while (text_cursor.pos < text_cursor.end) {
        uint8_t c = text_cursor.at();
        while (c == ' ' || c == '\t' || c == '\r' || c == ':') {
            text_cursor.advance();
            c = text_cursor.at();
        }
        if (c == 0 || c == 0x1A) break;
        if (c != '\n' && c != ';') {
            compiler.warnings.push_back(
                {end_line ? WarningCause::TEXT_AFTER_END : WarningCause::UNREACHABLE_TEXT,
                 text_cursor.offset()});
            if (!end_line) break;
        }
        while (text_cursor.pos < text_cursor.end && text_cursor.at() != '\n') text_cursor.advance();
        text_cursor.advance();
        end_line = false;
    }
    text_cursor.pos = saved;
}

// Jumps and calls to label numbers that no `#` defines; then every warning
// in text order.
void finish_warnings() {
    std::vector<CompileWarning>& w = compiler.warnings;
    std::erase_if(w, [](const CompileWarning& c) {
        return c.cause == WarningCause::UNDEFINED_LABEL && label_defined(c.value);
    });
    note_text_after_end();
    std::stable_sort(w.begin(), w.end(), [](const CompileWarning& a, const CompileWarning& b) {
        return a.offset < b.offset;
    });
}

}  // namespace

void report_syntax_error(SyntaxCause cause, int operands) {
    record_syntax_error(cause, operands);
    throw SyntaxError{};
}

std::string syntax_error_message() {
    // The five bytes were formatted into a C string: a NUL among them ends
    // the visible message, closing parenthesis included.
    std::string near;
    int k = 0;
    while (k < 5 && last_syntax_error.near[k] != 0)
        near.push_back(static_cast<char>(last_syntax_error.near[k++]));
    return "構文エラー!\n(" + cp932_to_utf8(near) + (k == 5 ? ")" : "");
}

int compile_script() {
    compiler.window_title.reset();
    compiler.BracketTable.count = 0;
    compiler.BraceTable.count = 0;
    label_table.count = 0;
    compiler.write_position = 0;
    compiler.previous_statement = NO_STATEMENT;
    compiler.warnings.clear();
    try {
        compile_statements();
        link_brackets();
        link_braces();
    } catch (const SyntaxError&) {
        compiler.warnings.clear();  // the error is what the author needs first
        return 0;
    }
    if (compiler.note_warnings) finish_warnings();
    return 1;
}
