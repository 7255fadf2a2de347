// Rejected scripts: where the cursor stands (offset and the five bytes
// there, zero padding included), the cause noted for the tools, and the
// message the player shows for it.
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "compiler/keyword_table.h"

namespace {

using C = SyntaxCause;

// Compiles scripts that must fail and checks where the compiler stopped and why. The table cases
// compare offset, nearby bytes and cause; the later tests check which statement the error record
// names and how the message is built. Errors found while reading statements leave the cursor at or
// just after the trouble, while block and loop mismatches are found by a later link pass and leave
// it behind the end statement. The error record is global and describes the latest compile, so
// each check follows its own compile.
struct ErrorCase {
    std::string source;
    size_t offset;
    std::string near;  // five bytes
    SyntaxCause cause;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << '"' << c.source << '"';
}

std::string bytes5(const char* s) {
    // Copies up to the first zero; the resize then cuts or pads with zeros to five bytes, so `1\`
    // becomes those two bytes and three zeros.
    std::string b(s);
    b.resize(5, '\0');
    return b;
}

class SyntaxErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SyntaxErrors, ReportAtTheCursor) {
    const ErrorCase& c = GetParam();
    CompileResult r = compile_text(c.source);
    ASSERT_EQ(r.ok, 0);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(r.near, c.near);
    // Several causes can stop at the same offset, so offset and bytes alone don't tell them apart.
    EXPECT_EQ(last_syntax_error.cause, c.cause);
}

// A surplus operand is reported after it has been read: `tc5` stops at 3, behind the 5. A missing
// one is reported where it was expected, so `m1,2,3` stops at 6. `\` and `}` directly before a
// lower-case letter aren't taken as keywords, hence offset 0 for `\xyz` and `}else{}`.
INSTANTIATE_TEST_SUITE_P(
    Statements, SyntaxErrors,
    ::testing::Values(ErrorCase{"", 0, bytes5(""), C::MISSING_END},
                      ErrorCase{"pal1", 4, bytes5(""), C::MISSING_END},  // no end statement
                      ErrorCase{"\\xyz", 0, bytes5("\\xyz"), C::UNKNOWN_KEYWORD},
                      ErrorCase{"}else{}\\", 0, bytes5("}else"), C::UNKNOWN_KEYWORD},
                      ErrorCase{"pal 1\\", 3, bytes5(" 1\\"), C::BLANK_AFTER_KEYWORD},
                      ErrorCase{"palA\\", 3, bytes5("A\\"), C::BAD_OPERAND},
                      ErrorCase{"tc5\\", 3, bytes5("\\"), C::TOO_MANY_OPERANDS},
                      ErrorCase{"m\\", 1, bytes5("\\"), C::TOO_FEW_OPERANDS},
                      ErrorCase{"m1,2,3\\", 6, bytes5("\\"), C::TOO_FEW_OPERANDS},
                      ErrorCase{"=@0 \\", 3, bytes5(" \\"), C::TOO_FEW_OPERANDS},
                      ErrorCase{"pal1,2,3\\", 8, bytes5("\\"), C::TOO_MANY_OPERANDS},
                      ErrorCase{"else pal1\\", 5, bytes5("pal1\\"), C::ELSE_WITHOUT_BLOCK},
                      ErrorCase{"else\n;c\npal1\\", 8, bytes5("pal1\\"), C::ELSE_WITHOUT_BLOCK},
                      ErrorCase{"else\n#1\n{}\\", 5, bytes5("#1\n{}"), C::ELSE_WITHOUT_BLOCK},
                      ErrorCase{"{} else\\", 7, bytes5("\\"), C::ELSE_WITHOUT_BLOCK},
                      ErrorCase{"#x\\", 0, bytes5("#x\\"), C::UNKNOWN_KEYWORD},
                      ErrorCase{"#*\\", 1, bytes5("*\\"), C::LABEL_NUMBER},
                      ErrorCase{";abc", 4, bytes5(""),
                                C::MISSING_END},  // a comment that runs to the end
                      ErrorCase{"d1:x1234\\", 3, bytes5("x1234"), C::UNKNOWN_KEYWORD}));

// The multiplier must come before the offset, so `@3-2*3` stops at the `*`. A minus offset takes
// no second sign: `@3--1` fails, though `@3+-1` compiles. In `KRET` the list accepts `R` and ends
// at `E`, which is then read as the start of a statement.
INSTANTIATE_TEST_SUITE_P(
    Operands, SyntaxErrors,
    ::testing::Values(ErrorCase{"=@0,@3-2*3\\", 8, bytes5("*3\\"), C::AFTER_VARIABLE},
                      ErrorCase{"=@0,@3--1\\", 7, bytes5("-1\\"), C::OFFSET_NUMBER},
                      ErrorCase{"=@0,@3x\\", 6, bytes5("x\\"), C::AFTER_VARIABLE},
                      ErrorCase{"=@0,@3\\", 6, bytes5("\\"), C::AFTER_VARIABLE},
                      ErrorCase{"=@0,@\\", 5, bytes5("\\"), C::VARIABLE_NUMBER},
                      ErrorCase{"=@0,@@x\\", 6, bytes5("x\\"), C::VARIABLE_NUMBER},
                      ErrorCase{"=@0,@3*\\", 7, bytes5("\\"), C::MULTIPLIER_NUMBER},
                      ErrorCase{"=@0,@3+\\", 7, bytes5("\\"), C::OFFSET_NUMBER},
                      ErrorCase{"=@0,@3-\\", 7, bytes5("\\"), C::OFFSET_NUMBER},
                      ErrorCase{"=@0,KRET\\", 6, bytes5("ET\\"), C::UNKNOWN_KEYWORD},
                      ErrorCase{"m1, 2\\", 3, bytes5(" 2\\"), C::BLANK_AFTER_COMMA},
                      ErrorCase{"=@0,\\", 4, bytes5("\\"), C::BAD_OPERAND},
                      ErrorCase{"=@0,x\\", 4, bytes5("x\\"), C::BAD_OPERAND},
                      ErrorCase{"=@0,Q\\", 4, bytes5("Q\\"), C::BAD_OPERAND}));

// The cursor is behind the end statement in these cases, so `[[]\Tail` shows the text after it. A
// loop opened with a condition or a count can't be closed with a condition as well.
INSTANTIATE_TEST_SUITE_P(
    Links, SyntaxErrors,
    ::testing::Values(ErrorCase{"[[]\\Tail", 4, bytes5("Tail"), C::UNCLOSED_LOOP},
                      ErrorCase{"[]]\\", 4, bytes5(""), C::UNOPENED_LOOP_END},
                      ErrorCase{"]\\", 2, bytes5(""), C::UNOPENED_LOOP_END},
                      ErrorCase{"[=@1,0]=@1,0\\", 13, bytes5(""), C::CONDITIONAL_LOOP_END},
                      ErrorCase{"[l5]!@1,0\\", 10, bytes5(""), C::COUNTED_LOOP_END},
                      ErrorCase{"{\\", 2, bytes5(""), C::UNCLOSED_BLOCK},
                      ErrorCase{"{=@1,0 } else {\\", 16, bytes5(""), C::UNCLOSED_BLOCK}));

// The offsets follow from the repeated text. 256 labels of 3 bytes and one `#` make 769. The
// 4,096th brace is the last `}`, at 3 * 2047 + 1, and the cursor stands after it at 6143. Each `m`
// line is 13 bytes and 7 words, so 4,681 of them leave one free word, taken by `tc` or by the
// opcode of `pal`.
INSTANTIATE_TEST_SUITE_P(
    Limits, SyntaxErrors,
    ::testing::Values(
        // The 257th label, after its '#'.
        ErrorCase{repeat("#1 ", 256) + "#1\\", 769, bytes5("1\\"), C::TOO_MANY_LABELS},
        // The 4,096th instruction of a family, after its keyword; the 4,095th
        // passes the statement pass (only the link pass rejects it here).
        ErrorCase{repeat("[]", 2048) + "tc\\", 4096, bytes5("tc\\"), C::TOO_MANY_LOOPS},
        ErrorCase{repeat("[]", 2047) + "[tc\\", 4098, bytes5(""), C::UNCLOSED_LOOP},
        ErrorCase{repeat("{} ", 2048) + "tc\\", 6143, bytes5(" tc\\"), C::TOO_MANY_BLOCKS},
        // A program one word too large for the area fails at the word that
        // does not fit: here the end word, and here an operand.
        ErrorCase{repeat("m1,2,3,4,5,6\n", 4681) + "tc\\", 13 * 4681 + 3, bytes5(""),
                  C::CODE_AREA_FULL},
        ErrorCase{repeat("m1,2,3,4,5,6\n", 4681) + "pal12 \\", 13 * 4681 + 5, bytes5(" \\"),
                  C::CODE_AREA_FULL}));

// A loop count has to fit in one word. `@5` and `T` do, but `@5*2` needs a second word for the
// multiplier. A plain number after `]` is accepted, as in `[]5`; a variable or `T` isn't.
INSTANTIATE_TEST_SUITE_P(Mends, SyntaxErrors,
                         ::testing::Values(
                             // Variable numbers outside 0..1023, at the number.
                             ErrorCase{"=@0,@1024 \\", 5, bytes5("1024 "), C::VARIABLE_RANGE},
                             ErrorCase{"=@0,@-1 \\", 5, bytes5("-1 \\"), C::VARIABLE_RANGE},
                             ErrorCase{"=@0,@@1024 \\", 6, bytes5("1024 "), C::VARIABLE_RANGE},
                             // Option letters that are not lower-case letters, at the letter.
                             ErrorCase{"=@0,O2A\\", 6, bytes5("A\\"), C::OPTION_LETTER},
                             ErrorCase{"=@0,O2\\", 6, bytes5("\\"), C::OPTION_LETTER},
                             ErrorCase{"=@0,OA\\", 5, bytes5("A\\"), C::OPTION_LETTER},
                             ErrorCase{"=@0,OAb\\", 5, bytes5("Ab\\"), C::OPTION_LETTER},
                             ErrorCase{"=@0,O", 5, bytes5(""), C::OPTION_LETTER},
                             // Loop counts of more than one word, and `]` with an expression,
                             // after the operand.
                             ErrorCase{"[l@5*2]\\", 6, bytes5("]\\"), C::LOOP_COUNT_FORM},
                             ErrorCase{"[lK]\\", 3, bytes5("]\\"), C::LOOP_COUNT_FORM},
                             ErrorCase{"[lR5]\\", 4, bytes5("]\\"), C::LOOP_COUNT_FORM},
                             ErrorCase{"[]@1 \\", 4, bytes5(" \\"), C::LOOP_END_FORM},
                             ErrorCase{"[]T\\", 3, bytes5("\\"), C::LOOP_END_FORM}));

// The statement an error names: for the statement pass the one being
// compiled, for the link pass the opener (or the unclaimed closer) and the
// closer of a mismatched pair, each by keyword and text offset.
struct StatementCase {
    std::string source;
    const char* keyword;
    size_t keyword_offset;
    // Counts the operands read for the two operand-count errors, including the surplus one in
    // `tc5`; the other rows expect 0.
    int operands;
    const char* closer;  // "" for none
    size_t closer_offset;
};

TEST(SyntaxErrorStatement, NamesTheStatementAndItsBlock) {
    const StatementCase cases[] = {
        {"tc5\\", "tc", 0, 1, "", 0},
        {"t0 m1,2,3\\", "m", 3, 3, "", 0},
        {"pal1\n  =@0,@3x\\", "=@", 7, 0, "", 0},
        {"[[]\\", "[", 0, 0, "", 0},
        {"[]]\\", "]", 2, 0, "", 0},
        {"[l5 t1 ]!@1,0\\", "[l", 0, 0, "]!", 7},
        {"t1\n[=@1,0\n]=@1,0\\", "[=", 3, 0, "]=", 10},
        {"{=@1,0 } else {\\", "{", 14, 0, "", 0},
    };
    for (const StatementCase& c : cases) {
        ASSERT_EQ(compile_text(c.source).ok, 0) << c.source;
        const SyntaxErrorInfo& e = last_syntax_error;
        // A negative value would mean that no keyword was recorded, and it must not be used as an
        // index below.
        ASSERT_GE(e.keyword, 0) << c.source;
        EXPECT_EQ(KEYWORD_TEXTS[e.keyword], c.keyword) << c.source;
        EXPECT_EQ(e.keyword_offset, c.keyword_offset) << c.source;
        EXPECT_EQ(e.operands, c.operands) << c.source;
        // An empty string marks a case without a closer, whose offset must then be NO_TEXT_OFFSET.
        if (*c.closer) {
            ASSERT_GE(e.closer_keyword, 0) << c.source;
            EXPECT_EQ(KEYWORD_TEXTS[e.closer_keyword], c.closer) << c.source;
            EXPECT_EQ(e.closer_offset, c.closer_offset) << c.source;
        } else {
            EXPECT_EQ(e.closer_offset, NO_TEXT_OFFSET) << c.source;
        }
    }
}

struct MessageCase {
    std::string source;
    std::string text;
};

// The script is read as Shift-JIS bytes and the message is UTF-8: 0x82 0xA0 count as two of the
// five bytes and come out as one character. A zero among the five ends the message there, closing
// bracket included, so `ab` gives `(ab` and `pal` gives just `(`. A line break is shown as it is.
TEST(SyntaxErrorMessage, ShowsTheFiveBytesUpToANul) {
    const MessageCase cases[] = {
        {"x1234\\", "構文エラー!\n(x1234)"},
        {"\x82\xa0xyz\\", "構文エラー!\n(あxyz)"},
        {"ab", "構文エラー!\n(ab"},
        {"pal", "構文エラー!\n("},
        {"pal 1\n23", "構文エラー!\n( 1\n23)"},
    };
    for (const MessageCase& c : cases) {
        ASSERT_EQ(compile_text(c.source).ok, 0) << c.source;
        // Takes no argument and describes the latest failure, so it must directly follow that
        // case's compile.
        EXPECT_EQ(syntax_error_message(), c.text) << c.source;
    }
}

}  // namespace
