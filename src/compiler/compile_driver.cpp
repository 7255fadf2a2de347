// The compile driver: tables, the statement pass, the link pass and the
// syntax-error report with its recovery point.
#include <string>
#include <vector>

#include "compiler/compiler.h"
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

void link_brackets() {
    const BlockTable& table = compiler.BracketTable;
    const std::vector<int> match = match_openers(table, OP_LOOP_END_FIRST);
    std::vector<bool> claimed(table.count, false);
    for (int i = 0; i < table.count; ++i) {
        const CodePosition at = table.entries[i];
        const uint32_t op = opcode_at(at);
        if (op < OP_LOOP_END_FIRST) {
            if (match[i] < 0) report_syntax_error();
            const CodePosition closer = table.entries[match[i]];
            const uint32_t closer_op = opcode_at(closer);
            if (op == OP_LOOP_COUNTED && closer_op != OP_LOOP_END) report_syntax_error();
            if (op < OP_LOOP_COUNTED && closer_op < OP_LOOP_END) report_syntax_error();
            word_code[at + 1] = closer;
            word_code[closer + 1] = at;
            claimed[match[i]] = true;
        } else if (!claimed[i]) {
            report_syntax_error();
        }
    }
}

void link_braces() {
    const BlockTable& table = compiler.BraceTable;
    const std::vector<int> match = match_openers(table, OP_ELSE);
    for (int i = 0; i < table.count; ++i) {
        const CodePosition at = table.entries[i];
        if (opcode_at(at) >= OP_ELSE) continue;
        if (match[i] < 0) report_syntax_error();
        word_code[at + 1] = table.entries[match[i]];
    }
}

}  // namespace

void report_syntax_error() {
    last_syntax_error.offset = text_cursor.offset();
    for (int k = 0; k < 5; ++k) last_syntax_error.near[k] = text_cursor.at(k);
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
    try {
        compile_statements();
        link_brackets();
        link_braces();
    } catch (const SyntaxError&) {
        return 0;
    }
    return 1;
}
