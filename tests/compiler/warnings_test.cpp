// Warnings a compile notes for the tools: where each one is, what it names,
// and that noting them never changes the words or the labels.
#include <gtest/gtest.h>

#include "compile_fixture.h"

namespace {

using W = WarningCause;

// Compiles each source twice, first without and then with warnings asked for, and checks that the
// second run gives the same words and labels and exactly the listed warnings in order. The
// parameter tables below feed a single test body, and a separate test covers failed compiles.
// Everything but the words is read from the globals `compiler` and `label_table`, so a result must
// be checked or copied before the next compile.
struct Expected {
    WarningCause cause;
    size_t offset;
    // The label number, or the number after wrapping to 32 bits: 4294967297 is noted as 1.
    int32_t value = 0;
    // Set by the LABEL_TWICE rows alone: where the label was first defined.
    size_t other_offset = NO_TEXT_OFFSET;
};

struct WarningCase {
    std::string source;
    std::vector<Expected> warnings;
};

// GoogleTest finds this by argument-dependent lookup and prints the source text in place of raw
// bytes.
void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << '"' << c.source << '"';
}

class Warnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(Warnings, AreNotedWhereTheyAreAndLeaveTheWordsAlone) {
    const WarningCase& c = GetParam();
    const CompileResult quiet = compile_text(c.source);
    ASSERT_EQ(quiet.ok, 1);
    EXPECT_TRUE(compiler.warnings.empty());
    // A copy, not a reference: the second compile works on the same global, which would then be
    // compared with itself.
    const LabelTable labels = label_table;

    const CompileResult noted = compile_text(c.source, true);
    ASSERT_EQ(noted.ok, 1);
    EXPECT_EQ(noted.words, quiet.words);
    ASSERT_EQ(label_table.count, labels.count);
    for (int i = 0; i < labels.count; ++i) {
        EXPECT_EQ(label_table.entries[i].number, labels.entries[i].number);
        EXPECT_EQ(label_table.entries[i].position, labels.entries[i].position);
    }
    // Fatal on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(compiler.warnings.size(), c.warnings.size());
    for (size_t i = 0; i < c.warnings.size(); ++i) {
        const CompileWarning& w = compiler.warnings[i];
        EXPECT_EQ(w.cause, c.warnings[i].cause) << i;
        EXPECT_EQ(w.offset, c.warnings[i].offset) << i;
        EXPECT_EQ(w.value, c.warnings[i].value) << i;
        EXPECT_EQ(w.other_offset, c.warnings[i].other_offset) << i;
    }
}

// The offset is that of the label number, sign included, not of the command. Both repeats of #4
// point back to the first one at 0, and labels taken from a variable or R are not checked.
INSTANTIATE_TEST_SUITE_P(
    Labels, Warnings,
    ::testing::Values(WarningCase{"jmp5 #5\\", {}}, WarningCase{"jmp@1 callR3\\", {}},
                      WarningCase{"jmp5\\", {{W::UNDEFINED_LABEL, 3, 5}}},
                      WarningCase{"#7 call=@1,2,7 call!@1,2,-7\\", {{W::UNDEFINED_LABEL, 25, -7}}},
                      WarningCase{"#4 #4 #9 t1 #4\\",
                                  {{W::LABEL_TWICE, 3, 4, 0}, {W::LABEL_TWICE, 12, 4, 0}}}));

// A minus belongs to its number, so @2-2147483649 is noted at the sign and wraps to INT32_MAX,
// while a plus is left out of the offset.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Warnings,
    ::testing::Values(WarningCase{"=@1,2147483647 =@2,-2147483648 =@3,@4-2147483648 \\", {}},
                      WarningCase{"=@1,4294967297 \\", {{W::NUMBER_WRAPS, 4, 1}}},
                      WarningCase{"=@1,2147483648 \\", {{W::NUMBER_WRAPS, 4, INT32_MIN}}},
                      WarningCase{"=@1,-2147483649 \\", {{W::NUMBER_WRAPS, 4, INT32_MAX}}},
                      WarningCase{"=@1,@2-2147483649 \\", {{W::NUMBER_WRAPS, 6, INT32_MAX}}},
                      WarningCase{"=@1,@2*99999999999+4294967296 \\",
                                  {{W::NUMBER_WRAPS, 7, 1215752191}, {W::NUMBER_WRAPS, 19, 0}}},
                      WarningCase{"=@1,R5000000000 =@1,F4294967298 \\",
                                  {{W::NUMBER_WRAPS, 5, 705032704}, {W::NUMBER_WRAPS, 21, 2}}},
                      WarningCase{"#99999999999\\", {{W::NUMBER_WRAPS, 1, 1215752191}}},
                      // In text order, whichever pass found them.
                      WarningCase{"jmp9 =@1,9999999999 \\",
                                  {{W::UNDEFINED_LABEL, 3, 9}, {W::NUMBER_WRAPS, 9, 1410065407}}}));

// Text on the line of the `\` and text on later lines have separate causes, each noted once, at
// its first statement.
INSTANTIATE_TEST_SUITE_P(
    AfterTheEnd, Warnings,
    ::testing::Values(WarningCase{"t1\\", {}}, WarningCase{"\\ ;done\r\n\r\n  ; notes\n", {}},
                      WarningCase{"\\\r\n\x1a pal1", {}},
                      WarningCase{"\\ x\n", {{W::TEXT_AFTER_END, 2}}},
                      WarningCase{"\\\n\npal1\npal2\n", {{W::UNREACHABLE_TEXT, 3}}},
                      WarningCase{"\\:pal1\n ;c\n\tt1\n",
                                  {{W::TEXT_AFTER_END, 2}, {W::UNREACHABLE_TEXT, 12}}}));

// The middle compile leaves a warning behind, so the third shows that a failure also clears old
// ones.
TEST(Warnings, AFailedCompileLeavesNone) {
    compile_text("jmp5 pal 1\\", true);
    EXPECT_TRUE(compiler.warnings.empty());
    compile_text("jmp5 \\", true);
    EXPECT_EQ(compiler.warnings.size(), 1u);
    compile_text("jmp5 pal 1\\", true);
    EXPECT_TRUE(compiler.warnings.empty());
}

}  // namespace
