// The statement pass: keywords, operand lists, labels, comment and title
// lines, `} else` merging and the registration of block instructions.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/keyword_table.h"

namespace {

bool is_lower(uint8_t c) {
    return c >= 'a' && c <= 'z';
}
bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Keyword numbers by first byte, each list in table order, so that matching
// tries exactly the keywords that could compare equal, in the same order as
// a walk of the whole table.
struct KeywordIndex {
    std::array<std::vector<uint8_t>, 256> by_first_byte;
    KeywordIndex() {
        for (int n = 0; n < KEYWORD_COUNT; ++n) {
            const std::string_view text = KEYWORD_TEXTS[n];
            if (!text.empty()) by_first_byte[static_cast<uint8_t>(text[0])].push_back(n);
        }
    }
};

const KeywordIndex& keyword_index() {
    static const KeywordIndex index;
    return index;
}

// Keywords compared even when a lower-case letter follows them.
bool matches_before_letter(int n) {
    return n == 0 || n == 10 || n == 17 || n == 25;
}

bool at_text_end() {
    return text_cursor.pos >= text_cursor.end;
}

// The first keyword in table order that equals the text at the cursor and is
// not directly followed by a lower-case letter (except the four above).
int match_keyword() {
    for (int n : keyword_index().by_first_byte[text_cursor.at()]) {
        const std::string_view text = KEYWORD_TEXTS[n];
        bool equal = true;
        for (size_t k = 1; k < text.size() && equal; ++k)
            equal = text_cursor.at(static_cast<ptrdiff_t>(k)) == static_cast<uint8_t>(text[k]);
        if (!equal) continue;
        if (is_lower(text_cursor.at(static_cast<ptrdiff_t>(text.size()))) &&
            !matches_before_letter(n))
            continue;
        return n;
    }
    report_syntax_error(at_text_end() ? SyntaxCause::MISSING_END : SyntaxCause::UNKNOWN_KEYWORD);
}

// "; title=..." sets the window title; any other comment runs to the LF,
// leaving the cursor on it. Either stops at the end of the text.
void compile_comment() {
    while (text_cursor.at() == ' ') text_cursor.advance();
    static constexpr std::string_view TITLE = "title=";
    bool title = true;
    for (size_t k = 0; k < TITLE.size() && title; ++k)
        title = text_cursor.at(static_cast<ptrdiff_t>(k)) == static_cast<uint8_t>(TITLE[k]);
    if (!title) {
        const void* lf = at_text_end()
                             ? nullptr
                             : std::memchr(text_cursor.pos, '\n',
                                           static_cast<size_t>(text_cursor.end - text_cursor.pos));
        text_cursor.pos = lf ? static_cast<const uint8_t*>(lf) : text_cursor.end;
        return;
    }
    text_cursor.advance(TITLE.size());
    std::string line;
    while (!at_text_end() && text_cursor.at() != '\r' && text_cursor.at() != '\n') {
        line.push_back(static_cast<char>(text_cursor.at()));
        text_cursor.advance();
    }
    // The title is a C string: it ends at a NUL byte.
    line.resize(std::min(line.find('\0'), line.size()));
    size_t gt = line.find('>');
    if (gt != std::string::npos) line.erase(0, gt + 1);
    size_t comma = line.rfind(',');
    if (comma != std::string::npos) line[comma] = '(';
    if (line.size() < 121)
        compiler.window_title = "TAVRO " + line + (comma != std::string::npos ? ")" : "");
}

void note_label_twice(int32_t number, size_t at) {
    for (int i = 0; i < label_table.count; ++i) {
        if (label_table.entries[i].number != number) continue;
        compiler.warnings.push_back(
            {WarningCause::LABEL_TWICE, at, number, compiler.label_offsets[i]});
        return;
    }
}

void compile_label() {
    uint8_t c = text_cursor.at();
    if (!is_digit(c) && c != '-') report_syntax_error(SyntaxCause::LABEL_NUMBER);
    if (label_table.count >= LABEL_CAPACITY) report_syntax_error(SyntaxCause::TOO_MANY_LABELS);
    int32_t number = read_value();
    if (compiler.note_warnings) note_label_twice(number, compiler.statement_offset);
    compiler.label_offsets[label_table.count] = static_cast<uint32_t>(compiler.statement_offset);
    label_table.entries[label_table.count++] = {number, compiler.write_position};
    compiler.previous_statement = NO_STATEMENT;
}

void register_block(BlockTable& table, SyntaxCause full) {
    table.text_offsets[table.count] = static_cast<uint32_t>(compiler.statement_offset);
    table.entries[table.count++] = compiler.write_position;
    if (table.count >= BLOCK_TABLE_CAPACITY) report_syntax_error(full);
}

bool operands_present(uint8_t c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || c == '-' || c == '@';
}

// Blanks at the cursor, and then what would begin an operand.
bool blank_before_operand() {
    ptrdiff_t k = 0;
    while (text_cursor.at(k) == ' ' || text_cursor.at(k) == '\t') ++k;
    return k > 0 && operands_present(text_cursor.at(k));
}

void compile_instruction(uint32_t opcode) {
    if (opcode == OP_ELSE && compiler.previous_statement == OP_BLOCK_END) {
        word_code[compiler.write_position - 1] = OP_ELSE;
        compiler.previous_statement = OP_ELSE;
        return;
    }
    if (opcode < 16)
        register_block(compiler.BracketTable, SyntaxCause::TOO_MANY_LOOPS);
    else if (opcode < 32)
        register_block(compiler.BraceTable, SyntaxCause::TOO_MANY_BLOCKS);

    const int max = max_operands_of_opcode(opcode);
    const int min = min_operands_of_opcode(opcode);
    const CodePosition instruction = compiler.write_position;
    write_word(0);
    const CodePosition flag_word = compiler.write_position;
    if (max > 8) write_word(0);
    if (opcode < LINKED_OPCODE_LIMIT) write_word(0);

    uint32_t flags = 0;
    int given = 0;
    // The label of a jump is looked up only when it runs; the tools are told
    // of a plain number that no `#` defines, once all labels are known.
    const bool note_label = compiler.note_warnings && is_jump_opcode(opcode);
    CodePosition label_word = 0;
    size_t label_offset = 0;
    if (operands_present(text_cursor.at())) {
        for (;;) {
            const CodePosition start = compiler.write_position;
            if (note_label && given == max - 1) {
                label_word = start;
                label_offset = text_cursor.offset();
            }
            const int expression = compile_operand();
            // A loop count must be one word the interpreter can read as a
            // value, and the operand word of `]` becomes the loop counter.
            if (expression && opcode == OP_LOOP_COUNTED && compiler.write_position - start > 1)
                report_syntax_error(SyntaxCause::LOOP_COUNT_FORM);
            if (expression && opcode == OP_LOOP_END)
                report_syntax_error(SyntaxCause::LOOP_END_FORM);
            if (expression && given < 32) flags |= 1u << given;
            ++given;
            if (text_cursor.at() != ',') break;
            text_cursor.advance();
        }
    } else if (min != 0) {
        report_syntax_error(blank_before_operand() ? SyntaxCause::BLANK_AFTER_KEYWORD
                                                   : SyntaxCause::TOO_FEW_OPERANDS);
    }
    if (given < min) report_syntax_error(SyntaxCause::TOO_FEW_OPERANDS, given);
    if (given > max) report_syntax_error(SyntaxCause::TOO_MANY_OPERANDS, given);
    if (note_label && !((flags >> (max - 1)) & 1))
        compiler.warnings.push_back({WarningCause::UNDEFINED_LABEL, label_offset,
                                     static_cast<int32_t>(word_code[label_word])});
    for (; given < max; ++given) write_word(0);

    if (max > 8) {
        word_code[instruction] = opcode;
        word_code[flag_word] = flags;
    } else {
        word_code[instruction] = (flags << 8) + opcode;
    }
    compiler.previous_statement = opcode;
}

}  // namespace

void write_word(uint32_t word) {
    if (compiler.write_position >= WORD_CODE_WORDS)
        report_syntax_error(SyntaxCause::CODE_AREA_FULL);
    word_code[compiler.write_position++] = word;
}

void compile_statements() {
    compiler.BracketTable.count = 0;
    for (;;) {
        for (uint8_t c = text_cursor.at();
             c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ':'; c = text_cursor.at())
            text_cursor.advance();
        compiler.statement_keyword = -1;
        compiler.statement_offset = text_cursor.offset();
        if (compiler.previous_statement == OP_ELSE && text_cursor.at() != '{' &&
            text_cursor.at() != ';')
            report_syntax_error(SyntaxCause::ELSE_WITHOUT_BLOCK);
        const int keyword = match_keyword();
        compiler.statement_keyword = keyword;
        text_cursor.advance(KEYWORD_TEXTS[keyword].size());
        switch (keyword) {
            case KEYWORD_COMMENT:
                compile_comment();
                break;
            case KEYWORD_LABEL:
                compile_label();
                break;
            case KEYWORD_END:
                write_word(OP_END);
                return;
            default:
                compile_instruction(static_cast<uint32_t>(keyword - 3));
                break;
        }
    }
}
