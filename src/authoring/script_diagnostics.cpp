/*
 * Turns the compiler's error and warning records into messages for script authors, with line,
 * column, source line and caret. script_report is the top of the path: it takes the compiler's
 * global results, builds Diagnostic entries through the message functions, and formats each with
 * diagnostic_report. Offsets count bytes of the CP932 text, and the text passed in must be the one
 * that was compiled. Excerpts of the script become UTF-8 only when they are put into a message or
 * report.
 */
#include "authoring/script_diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "compiler/keyword_table.h"
#include "text/cp932.h"

namespace {

// Reads 0 past the end, so scans that look for a certain byte stop there without a length check of
// their own.
uint8_t byte_at(std::string_view text, size_t offset) {
    return offset < text.size() ? static_cast<uint8_t>(text[offset]) : 0;
}

// The search starts one byte before the offset, so a line feed belongs to the line it ends. In
// "ab\ncd", offset 2 gives 0 and offset 3 gives 3. Offset 0 is handled apart because offset - 1
// would wrap.
size_t line_start(std::string_view text, size_t offset) {
    const size_t lf = text.rfind('\n', offset == 0 ? std::string_view::npos : offset - 1);
    return offset == 0 || lf == std::string_view::npos ? 0 : lf + 1;
}

std::string code(std::string_view s) {
    return "`" + std::string(s) + "`";
}

// A number outside the keyword table gives a neutral phrase, so errors not tied to a keyword still
// read as a sentence.
std::string keyword_code(int keyword) {
    return keyword >= 0 && keyword < KEYWORD_COUNT ? code(KEYWORD_TEXTS[keyword]) : "the statement";
}

std::string on_line(std::string_view text, size_t offset) {
    return "on line " + std::to_string(source_position(text, offset).line);
}

// What the author wrote at `offset`: at least one character, then up to a
// blank, a line end or a separator, at most 24 bytes, as UTF-8.
std::string word_at(std::string_view text, size_t offset, std::string_view stops = " \t\r\n:,;\\") {
    offset = std::min(offset, text.size());
    // The first character is taken even if it is a stop, so the quoted word is not empty unless
    // the offset is at the end. A lead byte takes its second byte along.
    size_t end = offset + (is_cp932_lead(byte_at(text, offset)) ? 2 : 1);
    while (end < text.size() && end - offset < 24 &&
           stops.find(text[end]) == std::string_view::npos && text[end] != '\0')
        ++end;
    // A lead byte as the last byte of the text puts end one past it, hence the second clamp.
    return cp932_to_utf8(text.substr(offset, std::min(end, text.size()) - offset));
}

std::string operand_count(int n) {
    if (n == 0) return "no operands";
    return std::to_string(n) + (n == 1 ? " operand" : " operands");
}

std::string given(int n) {
    return n == 0 ? "none given" : std::to_string(n) + " given";
}

// Picks the most helpful explanation for text that begins no statement. The tests run from special
// to general: each returns at once, and the last line catches what is left.
std::string unknown_statement(std::string_view text, size_t at) {
    const uint8_t c = byte_at(text, at);
    // Control bytes are shown in hex because quoting them would print nothing readable. The end of
    // the text also lands here, as byte 0x00.
    if (c < 0x20 || c == 0x7F) {
        char hex[48];
        std::snprintf(hex, sizeof hex, "byte 0x%02X begins no statement", c);
        return hex;
    }
    const std::string word = word_at(text, at);
    if (c == '\\')
        return code(word) +
               " is no statement: a lower-case letter may not follow the end "
               "statement `\\` directly";
    if (text.substr(at).starts_with("}else"))
        return "`}else` is no statement: write `}` and `else` apart, as `} else`";
    // A digit, minus or `@` right after a blank suggests an operand split from its keyword. At
    // offset 0 there is no byte before it, and 0 matches neither blank.
    const uint8_t before = at > 0 ? byte_at(text, at - 1) : 0;
    const bool operand = (c >= '0' && c <= '9') || c == '-' || c == '@';
    if (operand && (before == ' ' || before == '\t'))
        return code(word) +
               " begins no statement: operands follow their keyword directly, with no blank "
               "before them";
    if (c >= 'A' && c <= 'Z')
        return "unknown statement " + code(word) + " (keywords are lower case)";
    // A byte from 0x80 up is probably plain text, such as Japanese, written without the comment
    // sign.
    if (c >= 0x80) return "unknown statement " + code(word) + " (comments begin with `;`)";
    return "unknown statement " + code(word);
}

std::string operand_count_error(const SyntaxErrorInfo& e) {
    // The operand limits are looked up by opcode, which is the keyword's table index less 3.
    const int max = max_operands_of_opcode(static_cast<uint32_t>(e.keyword - 3));
    const int min = min_operands_of_opcode(static_cast<uint32_t>(e.keyword - 3));
    const std::string k = keyword_code(e.keyword);
    // A keyword that takes 1 to 3 operands and got none gives "needs at least 1 operand, none
    // given"; with a fixed count of 2 and one given it is "needs 2 operands, 1 given".
    if (e.cause == SyntaxCause::TOO_FEW_OPERANDS)
        return k + " needs " + (min == max ? "" : "at least ") + operand_count(min) + ", " +
               given(e.operands);
    // By now the cause is too many operands, so a maximum of 0 needs no count in its message.
    if (max == 0) return k + " takes no operands";
    return k + " takes " + (min == max ? "" : "at most ") + operand_count(max) + ", " +
           given(e.operands);
}

// What e.offset points at depends on the cause: for some it is the offending text, quoted through
// word_at, for others only the place. The loop and block causes use keyword_offset and
// closer_offset to name the lines of both ends.
std::string syntax_error_message(const SyntaxErrorInfo& e, std::string_view text) {
    const std::string k = keyword_code(e.keyword);
    switch (e.cause) {
        case SyntaxCause::NONE:
            return "syntax error";
        case SyntaxCause::MISSING_END:
            return "the script ends without its end statement `\\`";
        case SyntaxCause::UNKNOWN_KEYWORD:
            return unknown_statement(text, e.offset);
        case SyntaxCause::ELSE_WITHOUT_BLOCK:
            return "`else` must be followed by a block that begins with `{`";
        case SyntaxCause::LABEL_NUMBER:
            return "`#` must be followed by a label number";
        case SyntaxCause::TOO_MANY_LABELS:
            return "too many labels: a script defines at most 256";
        case SyntaxCause::TOO_MANY_LOOPS:
            return "too many loop statements (`[` and `]` forms): a script holds at most 4,095";
        case SyntaxCause::TOO_MANY_BLOCKS:
            return "too many block statements (`{` forms, `else`, `}`): a script holds at most "
                   "4,095";
        case SyntaxCause::BLANK_AFTER_KEYWORD: {
            // Steps over the blanks to show the statement as it should be written: a keyword, two
            // blanks and then 5,6 is quoted as the keyword joined to 5,6. The comma is left out of
            // the stops so that the whole operand list is kept.
            size_t at = e.offset;
            while (byte_at(text, at) == ' ' || byte_at(text, at) == '\t') ++at;
            return "a blank after " + k + ": operands follow the keyword directly, as in " +
                   code(std::string(KEYWORD_TEXTS[e.keyword]) + word_at(text, at, " \t\r\n:;\\"));
        }
        case SyntaxCause::BLANK_AFTER_COMMA:
            return "a blank after a comma: the next operand follows the comma directly";
        case SyntaxCause::TOO_FEW_OPERANDS:
        case SyntaxCause::TOO_MANY_OPERANDS:
            return operand_count_error(e);
        case SyntaxCause::BAD_OPERAND:
            return code(word_at(text, e.offset)) +
                   " begins no operand: an operand is a number, `@` and a variable number, or "
                   "`K`, `O`, `T`, `R`, `P`, `F`";
        case SyntaxCause::VARIABLE_NUMBER:
            return "`@` must be followed by a variable number";
        case SyntaxCause::VARIABLE_RANGE:
            // Operators and closing brackets also end the word here, so for `@1024+1` only 1024 is
            // quoted.
            return "variable number " + code(word_at(text, e.offset, " \t\r\n:,;]}*+-\\")) +
                   " is out of range: variables are numbered 0 to 1023";
        case SyntaxCause::MULTIPLIER_NUMBER:
            return "`*` must be followed by a number";
        case SyntaxCause::OFFSET_NUMBER:
            // The offset is where the number was expected; the sign to quote is the byte before
            // it.
            return code(std::string(1, static_cast<char>(byte_at(text, e.offset - 1)))) +
                   " must be followed by a number";
        case SyntaxCause::AFTER_VARIABLE:
            return code(word_at(text, e.offset)) +
                   " after a variable reference: it ends at a comma, a blank, a line end or one "
                   "of `:` `;` `]` `}`";
        case SyntaxCause::OPTION_LETTER:
            return "an option test takes a lower-case letter, as in `Oa`, `Oab`, `O2a`";
        case SyntaxCause::LOOP_COUNT_FORM:
            return "the count of `[l` is a number or a plain variable such as `@5`";
        case SyntaxCause::LOOP_END_FORM:
            return "`]` takes a plain number, not an expression";
        case SyntaxCause::CODE_AREA_FULL:
            return "the script does not fit the code area of 32,768 words";
        case SyntaxCause::UNCLOSED_LOOP:
            return "the loop " + k + " " + on_line(text, e.keyword_offset) + " has no closing `]`";
        case SyntaxCause::COUNTED_LOOP_END:
            return "the counted loop " + k + " " + on_line(text, e.keyword_offset) +
                   " is closed by " + keyword_code(e.closer_keyword) + " " +
                   on_line(text, e.closer_offset) + ": it must end with a plain `]`";
        case SyntaxCause::CONDITIONAL_LOOP_END:
            return k + " " + on_line(text, e.keyword_offset) + " and " +
                   keyword_code(e.closer_keyword) + " " + on_line(text, e.closer_offset) +
                   " both test a condition: a loop tests at one end only";
        case SyntaxCause::UNOPENED_LOOP_END:
            return k + " " + on_line(text, e.keyword_offset) + " closes no loop";
        case SyntaxCause::UNCLOSED_BLOCK:
            return "the block " + k + " " + on_line(text, e.keyword_offset) + " has no closing `}`";
    }
    // Reached only by a cause that has no case above.
    return "syntax error";
}

// The number as written at `offset`: an optional '-' and its digits.
std::string number_at(std::string_view text, size_t offset) {
    // A minus without digits gives just "-". The offset must not lie past the end of the text,
    // where substr would throw.
    size_t end = offset + (byte_at(text, offset) == '-' ? 1 : 0);
    while (byte_at(text, end) >= '0' && byte_at(text, end) <= '9') ++end;
    return std::string(text.substr(offset, end - offset));
}

std::string warning_message(const CompileWarning& w, std::string_view text) {
    // The value as the compiler holds it: a label number, or what an oversized number was reduced
    // to. The latter message shows it beside the digits as written, which number_at reads from the
    // text.
    const std::string n = std::to_string(w.value);
    switch (w.cause) {
        case WarningCause::UNDEFINED_LABEL:
            return "no `#" + n + "` defines label " + n +
                   ": the script stops with an error when this runs";
        case WarningCause::NUMBER_WRAPS:
            return code(number_at(text, w.offset)) + " does not fit in 32 bits and reads as " + n;
        case WarningCause::LABEL_TWICE:
            return "label " + n + " is defined again: jumps go to the first `#" + n + "`, " +
                   on_line(text, w.other_offset);
        case WarningCause::TEXT_AFTER_END:
            return "text after the end statement `\\` on its line is never read";
        case WarningCause::UNREACHABLE_TEXT:
            return "text after the end statement `\\` is never compiled";
    }
    return "warning";
}

// The caret under the character at `offset` of its line: tabs kept, a
// double-byte character two columns wide.
std::string caret_line(std::string_view line, size_t upto) {
    // Tabs are copied, not replaced, so the caret lines up at whatever tab width the terminal
    // uses. For a tab, a letter and a double-byte character with upto 4, the result is the tab,
    // three spaces and the caret.
    std::string out;
    for (size_t i = 0; i < upto && i < line.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(line[i]);
        if (c == '\t') {
            out += '\t';
        } else if (is_cp932_lead(c) && i + 1 < line.size()) {
            // The second byte is skipped because it may have the value of a lead byte and would
            // then be taken for a new character.
            out += "  ";
            ++i;
        } else {
            out += ' ';
        }
    }
    return out + "^";
}

}  // namespace

// Offsets past the end count as the end, so an error at the end of the script still has a
// position. The line is one more than the line feeds before the offset.
SourcePosition source_position(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    SourcePosition p;
    p.line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
    for (size_t i = line_start(text, offset); i < offset; ++i) {
        // A double-byte character advances the column once, unlike in caret_line, where it is two
        // wide. The second byte is skipped only if it lies before the offset.
        if (is_cp932_lead(byte_at(text, i)) && i + 1 < offset) ++i;
        ++p.column;
    }
    return p;
}

std::vector<Diagnostic> syntax_error_diagnostics(const SyntaxErrorInfo& error,
                                                 std::string_view text) {
    // The error itself comes first and the notes follow; script_report relies on an entry of kind
    // "error" being here to mark the run as failed.
    std::vector<Diagnostic> out{{error.offset, "error", syntax_error_message(error, text)}};
    switch (error.cause) {
        case SyntaxCause::UNCLOSED_LOOP:
        case SyntaxCause::COUNTED_LOOP_END:
        case SyntaxCause::CONDITIONAL_LOOP_END:
            out.push_back({error.keyword_offset, "note", "the loop opens here"});
            break;
        case SyntaxCause::UNCLOSED_BLOCK:
            out.push_back({error.keyword_offset, "note", "the block opens here"});
            break;
        case SyntaxCause::UNOPENED_LOOP_END:
            out.push_back({error.keyword_offset, "note", "the loop end is here"});
            break;
        default:
            break;
    }
    // Only set when a closing statement is involved. The note follows the one for the opening, so
    // the two read in order: "the loop opens here", "and closes here".
    if (error.closer_offset != NO_TEXT_OFFSET)
        out.push_back({error.closer_offset, "note", "and closes here"});
    return out;
}

Diagnostic warning_diagnostic(const CompileWarning& warning, std::string_view text) {
    return {warning.offset, "warning", warning_message(warning, text)};
}

std::string diagnostic_line(const std::string& file, std::string_view text, const Diagnostic& d) {
    const SourcePosition p = source_position(text, d.offset);
    return file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " + d.kind +
           ": " + d.message;
}

std::string diagnostic_report(const std::string& file, std::string_view text, const Diagnostic& d) {
    // Clamped like in source_position, so that the quoted line and the printed line number agree.
    const size_t offset = std::min(d.offset, text.size());
    const size_t start = line_start(text, offset);
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    // Scripts may have CR LF line ends; the carriage return would send the terminal back to the
    // start of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Control bytes would move the caret or upset a terminal.
    for (char& c : line)
        if ((static_cast<uint8_t>(c) < 0x20 && c != '\t') || c == 0x7F) c = ' ';
    // The caret is worked out from the CP932 bytes, not from the UTF-8 line printed above it,
    // because the offset counts CP932 bytes. If the offset lies on the removed carriage return,
    // the caret stands just after the last character.
    return diagnostic_line(file, text, d) + "\n" + cp932_to_utf8(line) + "\n" +
           caret_line(line, offset - start) + "\n";
}

// Reads last_syntax_error or compiler.warnings, both globals, so it must run after compiling this
// same text and before another compile.
ScriptReport script_report(const std::string& file, std::string_view text, bool compiled,
                           bool warnings_are_errors) {
    ScriptReport r;
    std::vector<Diagnostic> all;
    if (!compiled) {
        all = syntax_error_diagnostics(last_syntax_error, text);
    } else {
        for (const CompileWarning& w : compiler.warnings) {
            Diagnostic d = warning_diagnostic(w, text);
            // Stored before the kind may change, so r.warnings keeps the wording "warning" even
            // when warnings count as errors.
            r.warnings.push_back(diagnostic_line(file, text, d));
            if (warnings_are_errors) {
                d.kind = "error";
                d.message += " [-Werror]";
            }
            all.push_back(d);
            // The note goes directly after its warning, so the two stay together in the report.
            if (w.cause == WarningCause::LABEL_TWICE)
                all.push_back({w.other_offset, "note", "the first definition"});
        }
    }
    for (const Diagnostic& d : all) {
        r.text += diagnostic_report(file, text, d);
        // r.error keeps the first error's line only, while r.text holds the full report of each
        // entry.
        if (d.kind == "error" && r.error.empty()) r.error = diagnostic_line(file, text, d);
    }
    // Failure follows from having an error line: a failed compile has one, and a successful
    // compile gets one only if it has warnings and these count as errors.
    r.failed = !r.error.empty();
    return r;
}
