// Operands: a plain number, or one expression form (variable reference with
// optional multiplier and offset, key test, input option, timer, random
// number, sound status, system value).
#include <algorithm>

#include "compiler/compiler.h"

namespace {

// Bytes past the end of the text read as 0, which none of these character tests accept, so the
// loops built on them stop there.
bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}
bool is_lower(uint8_t c) {
    return c >= 'a' && c <= 'z';
}
bool is_number_start(uint8_t c) {
    return is_digit(c) || c == '-';
}

// Characters that may follow a variable reference.
bool ends_variable_reference(uint8_t c) {
    // The 0 read at the end of the text is not in this list, so a reference cannot be the last
    // thing in a script. A second offset fails too: in "@1+2+3" the cursor stands on the second
    // '+'.
    switch (c) {
        case ' ':
        case '\n':
        case '\r':
        case '\t':
        case ':':
        case ';':
        case ']':
        case '}':
        case ',':
            return true;
        default:
            return false;
    }
}

// Any character outside this set ends the key list without an error; a comma after it then starts
// the next operand.
bool is_key_character(uint8_t c) {
    if (is_lower(c) || is_digit(c)) return true;
    switch (c) {
        case 'R':
        case 'S':
        case 'B':
        case 'T':
        case 'F':
        case 'A':
            return true;
        default:
            return false;
    }
}

// A variable number; numbers outside the variable store would spill into the
// head word's flag bits, so they are rejected where the number starts.
uint32_t read_variable_number() {
    // Kept so that the error can be reported with the cursor on the number, not behind it: for
    // "@1024" it goes back to the '1'.
    const uint8_t* start = text_cursor.pos;
    int32_t n = read_number();
    if (n < 0 || n >= VARIABLE_COUNT) {
        text_cursor.pos = start;
        report_syntax_error(SyntaxCause::VARIABLE_RANGE);
    }
    return static_cast<uint32_t>(n);
}

// One option letter as its index; anything but a lower-case letter is
// rejected at that character.
uint32_t read_option_letter() {
    uint8_t c = text_cursor.at();
    if (!is_lower(c)) report_syntax_error(SyntaxCause::OPTION_LETTER);
    text_cursor.advance();
    return c - 'a';
}

int compile_variable_reference() {
    text_cursor.advance();  // '@'
    // The head is written before it is known whether a multiplier or offset follows, so its
    // position is kept and the flags are added later. "@@7*3-2" gives the head 7 with all three
    // flags, then 3, then 0xFFFFFFFE. Adding works like setting bits because the range check keeps
    // the number clear of them.
    CodePosition head = compiler.write_position;
    uint32_t indirect = 0;
    if (text_cursor.at() == '@') {
        text_cursor.advance();
        indirect = VAR_INDIRECT;
    }
    if (!is_number_start(text_cursor.at())) report_syntax_error(SyntaxCause::VARIABLE_NUMBER);
    write_word(read_variable_number() + indirect);
    if (text_cursor.at() == '*') {
        text_cursor.advance();
        if (!is_number_start(text_cursor.at())) report_syntax_error(SyntaxCause::MULTIPLIER_NUMBER);
        write_word(static_cast<uint32_t>(read_value()));
        word_code[head] += VAR_SCALED;
    }
    if (text_cursor.at() == '+') {
        text_cursor.advance();
        if (!is_number_start(text_cursor.at())) report_syntax_error(SyntaxCause::OFFSET_NUMBER);
        write_word(static_cast<uint32_t>(read_value()));
        word_code[head] += VAR_OFFSET;
    } else if (text_cursor.at() == '-') {
        text_cursor.advance();
        // The sign is already passed, so a digit must follow: "@1--2" is rejected, while "@1+-2"
        // is accepted and gives the offset -2.
        if (!is_digit(text_cursor.at())) report_syntax_error(SyntaxCause::OFFSET_NUMBER);
        // Stored negated, so that the interpreter's word is a signed offset whichever sign was
        // written. The unsigned subtraction wraps instead of overflowing.
        write_word(0u - static_cast<uint32_t>(read_value(true)));
        word_code[head] += VAR_OFFSET;
    }
    if (!ends_variable_reference(text_cursor.at()))
        report_syntax_error(SyntaxCause::AFTER_VARIABLE);
    return 1;
}

void compile_key_test() {
    text_cursor.advance();  // 'K'
    write_word(EXPR_KEY_TEST);
    for (uint8_t c = text_cursor.at(); is_key_character(c); c = text_cursor.at()) {
        write_word(c);
        text_cursor.advance();
    }
    // Written even when no key was given, because a reader of the list finds its end only by this
    // mark.
    write_word(KEY_LIST_END);
}

void compile_option_test() {
    text_cursor.advance();  // 'O'
    if (text_cursor.at() == '2') {
        text_cursor.advance();
        write_word(EXPR_OPTION_VALUE);
        write_word(read_option_letter());
    } else if (is_lower(text_cursor.at(1))) {
        write_word(EXPR_OPTION_PAIR);
        write_word(read_option_letter());
        write_word(read_option_letter());
    } else {
        write_word(EXPR_OPTION_FLAG);
        write_word(read_option_letter());
    }
}

}  // namespace

int32_t read_value(bool negated) {
    // read_number alone decides the value; the rest only looks for a wrap to warn about.
    if (!compiler.note_warnings) return read_number();
    // A copy of the cursor, taken before read_number moves the shared one, so that the second pass
    // over the digits leaves the parsing position alone.
    TextCursor number = text_cursor;
    const int32_t value = read_number();
    // The digits once more, for the tools: their value before it wrapped,
    // held just above 2^32 once it is beyond.
    const size_t at = number.offset() - (negated ? 1 : 0);
    bool negative = negated;
    if (number.at() == '-') {
        negative = !negative;
        number.advance();
    }
    uint64_t magnitude = 0;
    for (uint8_t c = number.at(); is_digit(c) && number.pos < text_cursor.pos; c = number.at()) {
        // The cap keeps a long run of digits from overflowing 64 bits, and stays above both limits
        // tested below.
        magnitude = std::min<uint64_t>(magnitude * 10 + (c - '0'), uint64_t{1} << 33);
        number.advance();
    }
    // The negative side reaches one further: -2147483648 fits, 2147483648 does not.
    if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) {
        const uint32_t bits = static_cast<uint32_t>(value);
        // The warning carries the value as the script will see it, so a '-' passed by the caller
        // is applied here: "@1-3000000000" reports 1294967296. The returned value is left for the
        // caller to negate.
        compiler.warnings.push_back(
            {WarningCause::NUMBER_WRAPS, at, static_cast<int32_t>(negated ? 0u - bits : bits)});
    }
    return value;
}

// The first character alone picks the form. The result becomes the operand's flag bit in
// compile_instruction, which is how the words are later told apart.
int compile_operand() {
    uint8_t c = text_cursor.at();
    if (is_number_start(c)) {
        write_word(static_cast<uint32_t>(read_value()));
        return 0;
    }
    switch (c) {
        case '@':
            return compile_variable_reference();
        case 'K':
            compile_key_test();
            return 1;
        case 'O':
            compile_option_test();
            return 1;
        case 'T':
            text_cursor.advance();
            write_word(EXPR_TIMER);
            return 1;
        case 'R':
            text_cursor.advance();
            write_word(EXPR_RANDOM);
            // Digits are not demanded here: with none, read_number gives 0, so the form always
            // takes two words.
            write_word(static_cast<uint32_t>(read_value()));
            return 1;
        case 'P':
            text_cursor.advance();
            write_word(EXPR_SOUND_STATUS);
            return 1;
        case 'F':
            write_word(EXPR_SYSTEM_VALUE);
            text_cursor.advance();
            write_word(static_cast<uint32_t>(read_value()));
            return 1;
        default:
            // compile_instruction checks the first operand's opening character before it calls
            // this, so a blank can only be met after a comma, as in "@1, 5".
            report_syntax_error(c == ' ' || c == '\t' ? SyntaxCause::BLANK_AFTER_COMMA
                                                      : SyntaxCause::BAD_OPERAND);
    }
}
