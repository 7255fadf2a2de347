// Rejected scripts: where the cursor stands (offset and the five bytes
// there, zero padding included) and the message the player shows for it.
#include <gtest/gtest.h>

#include "compile_fixture.h"

namespace {

struct ErrorCase {
    std::string source;
    size_t offset;
    std::string near;  // five bytes
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << '"' << c.source << '"';
}

std::string bytes5(const char* s) {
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
}

INSTANTIATE_TEST_SUITE_P(
    Statements, SyntaxErrors,
    ::testing::Values(
        ErrorCase{"", 0, bytes5("")}, ErrorCase{"pal1", 4, bytes5("")},  // no end statement
        ErrorCase{"\\xyz", 0, bytes5("\\xyz")}, ErrorCase{"}else{}\\", 0, bytes5("}else")},
        ErrorCase{"pal 1\\", 3, bytes5(" 1\\")}, ErrorCase{"palA\\", 3, bytes5("A\\")},
        ErrorCase{"tc5\\", 3, bytes5("\\")}, ErrorCase{"m\\", 1, bytes5("\\")},
        ErrorCase{"m1,2,3\\", 6, bytes5("\\")}, ErrorCase{"=@0 \\", 3, bytes5(" \\")},
        ErrorCase{"pal1,2,3\\", 8, bytes5("\\")}, ErrorCase{"else pal1\\", 5, bytes5("pal1\\")},
        ErrorCase{"else\n;c\npal1\\", 8, bytes5("pal1\\")},
        ErrorCase{"else\n#1\n{}\\", 5, bytes5("#1\n{}")}, ErrorCase{"{} else\\", 7, bytes5("\\")},
        ErrorCase{"#x\\", 0, bytes5("#x\\")}, ErrorCase{"#*\\", 1, bytes5("*\\")},
        ErrorCase{";abc", 4, bytes5("")},  // a comment that runs to the end
        ErrorCase{"d1:x1234\\", 3, bytes5("x1234")}));

INSTANTIATE_TEST_SUITE_P(
    Operands, SyntaxErrors,
    ::testing::Values(
        ErrorCase{"=@0,@3-2*3\\", 8, bytes5("*3\\")}, ErrorCase{"=@0,@3--1\\", 7, bytes5("-1\\")},
        ErrorCase{"=@0,@3x\\", 6, bytes5("x\\")}, ErrorCase{"=@0,@3\\", 6, bytes5("\\")},
        ErrorCase{"=@0,@\\", 5, bytes5("\\")}, ErrorCase{"=@0,@@x\\", 6, bytes5("x\\")},
        ErrorCase{"=@0,@3*\\", 7, bytes5("\\")}, ErrorCase{"=@0,@3+\\", 7, bytes5("\\")},
        ErrorCase{"=@0,@3-\\", 7, bytes5("\\")}, ErrorCase{"=@0,KRET\\", 6, bytes5("ET\\")},
        ErrorCase{"=@0,\\", 4, bytes5("\\")}, ErrorCase{"=@0,x\\", 4, bytes5("x\\")},
        ErrorCase{"=@0,Q\\", 4, bytes5("Q\\")}));

INSTANTIATE_TEST_SUITE_P(
    Links, SyntaxErrors,
    ::testing::Values(ErrorCase{"[[]\\Tail", 4, bytes5("Tail")}, ErrorCase{"[]]\\", 4, bytes5("")},
                      ErrorCase{"]\\", 2, bytes5("")}, ErrorCase{"[=@1,0]=@1,0\\", 13, bytes5("")},
                      ErrorCase{"[l5]!@1,0\\", 10, bytes5("")}, ErrorCase{"{\\", 2, bytes5("")},
                      ErrorCase{"{=@1,0 } else {\\", 16, bytes5("")}));

INSTANTIATE_TEST_SUITE_P(
    Limits, SyntaxErrors,
    ::testing::Values(
        // The 257th label, after its '#'.
        ErrorCase{repeat("#1 ", 256) + "#1\\", 769, bytes5("1\\")},
        // The 4,096th instruction of a family, after its keyword; the 4,095th
        // passes the statement pass (only the link pass rejects it here).
        ErrorCase{repeat("[]", 2048) + "tc\\", 4096, bytes5("tc\\")},
        ErrorCase{repeat("[]", 2047) + "[tc\\", 4098, bytes5("")},
        ErrorCase{repeat("{} ", 2048) + "tc\\", 6143, bytes5(" tc\\")},
        // A program one word too large for the area fails at the word that
        // does not fit: here the end word, and here an operand.
        ErrorCase{repeat("m1,2,3,4,5,6\n", 4681) + "tc\\", 13 * 4681 + 3, bytes5("")},
        ErrorCase{repeat("m1,2,3,4,5,6\n", 4681) + "pal12 \\", 13 * 4681 + 5, bytes5(" \\")}));

INSTANTIATE_TEST_SUITE_P(
    Mends, SyntaxErrors,
    ::testing::Values(
        // Variable numbers outside 0..1023, at the number.
        ErrorCase{"=@0,@1024 \\", 5, bytes5("1024 ")}, ErrorCase{"=@0,@-1 \\", 5, bytes5("-1 \\")},
        ErrorCase{"=@0,@@1024 \\", 6, bytes5("1024 ")},
        // Option letters that are not lower-case letters, at the letter.
        ErrorCase{"=@0,O2A\\", 6, bytes5("A\\")}, ErrorCase{"=@0,O2\\", 6, bytes5("\\")},
        ErrorCase{"=@0,OA\\", 5, bytes5("A\\")}, ErrorCase{"=@0,OAb\\", 5, bytes5("Ab\\")},
        ErrorCase{"=@0,O", 5, bytes5("")},
        // Loop counts of more than one word, and `]` with an expression,
        // after the operand.
        ErrorCase{"[l@5*2]\\", 6, bytes5("]\\")}, ErrorCase{"[lK]\\", 3, bytes5("]\\")},
        ErrorCase{"[lR5]\\", 4, bytes5("]\\")}, ErrorCase{"[]@1 \\", 4, bytes5(" \\")},
        ErrorCase{"[]T\\", 3, bytes5("\\")}));

struct MessageCase {
    std::string source;
    std::string text;
};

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
        EXPECT_EQ(syntax_error_message(), c.text) << c.source;
    }
}

}  // namespace
