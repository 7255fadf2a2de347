// Source text -> word-code, for every operand form, keyword matching rule,
// operand count rule, block link and the `} else` merge; the disassembly of
// each compiles to the same words.
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "round_trip.h"

namespace {

// Compiles short scripts and compares the resulting words one for one. The table-driven cases go
// through a single parameterised test, which also sends each source through the disassembler and
// back. The tests after them check what a word list can't show: label positions, the largest sizes
// that still fit, and what a shorter program leaves behind in the code area. The word area, label
// table and compiler state are globals that the next compile overwrites, so a test must read them
// before it compiles again.
struct EncodingCase {
    const char* source;
    // The whole program including the final 0xFF, so a stray or missing word fails the case too.
    std::vector<uint32_t> words;
};

// GoogleTest finds this by argument-dependent lookup and prints the script when a case fails, so
// it must stay in the same namespace as the struct.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << '"' << c.source << '"';
}

class Encoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, CompilesToWords) {
    const EncodingCase& c = GetParam();
    CompileResult r = compile_text(c.source);
    ASSERT_EQ(r.ok, 1) << "error at " << r.offset;
    EXPECT_EQ(r.words, c.words);
    // Comes last because round_trips compiles twice more and replaces the global compile state.
    EXPECT_TRUE(round_trips(c.source));
}

// An operand that isn't a plain number sets a flag in the opcode word, 0x100 for the first operand
// and 0x200 for the second, hence 0xC0 becomes 0x2C0. A variable word is its number plus 0x400 for
// a multiplier, 0x800 for an offset and 0x1000 for `@@`; the multiplier and offset follow as words
// of their own. So `@5*2+3` gives 0xC05, 2, 3, and `@@7-1` gives 0x1807 and -1 as 0xFFFFFFFF. The
// other forms start at 0x2000; the `K` list has its own closing 0xFF before the end word.
INSTANTIATE_TEST_SUITE_P(
    OperandForms, Encoding,
    ::testing::Values(
        EncodingCase{"pal5\\", {0x42, 5, 0, 0xFF}},
        EncodingCase{"=@3,@4+1 \\", {0x2C0, 3, 0x804, 1, 0xFF}},
        EncodingCase{"=@0,@5*2+3 \\", {0x2C0, 0, 0xC05, 2, 3, 0xFF}},
        EncodingCase{"=@0,@@7-1 \\", {0x2C0, 0, 0x1807, 0xFFFFFFFF, 0xFF}},
        EncodingCase{"=@0,@3*2 \\", {0x2C0, 0, 0x403, 2, 0xFF}},
        EncodingCase{"=@0,@3*-2-1 \\", {0x2C0, 0, 0xC03, 0xFFFFFFFE, 0xFFFFFFFF, 0xFF}},
        EncodingCase{"=@0,@3+-1 \\", {0x2C0, 0, 0x803, 0xFFFFFFFF, 0xFF}},
        EncodingCase{"=@0,@3-1 \\", {0x2C0, 0, 0x803, 0xFFFFFFFF, 0xFF}},
        EncodingCase{"=@0,@@3*2 \\", {0x2C0, 0, 0x1403, 2, 0xFF}},
        EncodingCase{"=@0,@0 \\", {0x2C0, 0, 0, 0xFF}},
        EncodingCase{"=@1023,@@1023 \\", {0x2C0, 1023, 0x13FF, 0xFF}},
        EncodingCase{"=@0,Kab\\", {0x2C0, 0, 0x2000, 0x61, 0x62, 0xFF, 0xFF}},
        EncodingCase{"=@0,K\\", {0x2C0, 0, 0x2000, 0xFF, 0xFF}},
        EncodingCase{"=@0,KRSBTFA09z\\",
                     {0x2C0, 0, 0x2000, 'R', 'S', 'B', 'T', 'F', 'A', '0', '9', 'z', 0xFF, 0xFF}},
        EncodingCase{"=@0,Kab:tc\\", {0x2C0, 0, 0x2000, 0x61, 0x62, 0xFF, 0x7E, 0xFF}},
        EncodingCase{"=@0,O2c\\", {0x2C0, 0, 0x2001, 2, 0xFF}},
        EncodingCase{"=@0,Oc\\", {0x2C0, 0, 0x2002, 2, 0xFF}},
        EncodingCase{"=@0,Ocd\\", {0x2C0, 0, 0x2003, 2, 3, 0xFF}},
        EncodingCase{"=@0,T\\", {0x2C0, 0, 0x2004, 0xFF}},
        EncodingCase{"=@0,R\\", {0x2C0, 0, 0x2005, 0, 0xFF}},
        EncodingCase{"=@0,R60\\", {0x2C0, 0, 0x2005, 60, 0xFF}},
        EncodingCase{"=@0,P\\", {0x2C0, 0, 0x2006, 0xFF}},
        EncodingCase{"=@0,F\\", {0x2C0, 0, 0x2007, 0, 0xFF}},
        EncodingCase{"=@0,F2\\", {0x2C0, 0, 0x2007, 2, 0xFF}},
        // Plain numbers never set a flag.
        EncodingCase{"=@0,-\\", {0xC0, 0, 0, 0xFF}},
        EncodingCase{"=@0,-7\\", {0xC0, 0, 0xFFFFFFF9, 0xFF}},
        EncodingCase{"=@0,4294967297\\", {0xC0, 0, 1, 0xFF}},
        // What may follow a variable reference.
        EncodingCase{"=@0,@3 tc\\", {0x2C0, 0, 3, 0x7E, 0xFF}},
        EncodingCase{"=@0,@3;x\n\\", {0x2C0, 0, 3, 0xFF}},
        EncodingCase{"=@0,@3\ttc\\", {0x2C0, 0, 3, 0x7E, 0xFF}},
        EncodingCase{"[=@1,@2]\\", {0x300, 4, 1, 2, 0xE, 0, 0, 0xFF}}));

// Where a keyword allows fewer operands than it has words, the rest are filled with zeros:
// `dpal1,2,3,4` stores a fifth word of 0. Keywords with the separate flag word use bit n-1 for
// operand n, so the ninth operand of `zoom`, `@1`, gives 0x100 and the second of `set@` gives 2.
INSTANTIATE_TEST_SUITE_P(
    Statements, Encoding,
    ::testing::Values(
        // Missing operands are plain zeros; statements may follow at once.
        EncodingCase{"disp\\", {0x7F, 0, 0xFF}}, EncodingCase{"cdisp\\", {0x78, 0, 0xFF}},
        EncodingCase{"pal1t5\\", {0x42, 1, 0, 0x7D, 5, 0xFF}},
        EncodingCase{"t5tc\\", {0x7D, 5, 0x7E, 0xFF}},
        EncodingCase{"dpal1,2,3,4 delret1 d1\\",
                     {0x4C, 1, 2, 3, 4, 0, 0x75, 1, 0x40, 1, 0, 0, 0xFF}},
        EncodingCase{"m1,2,3,4,5,6\\", {0x41, 1, 2, 3, 4, 5, 6, 0xFF}},
        EncodingCase{"psetw1,2,3:pset1,2,3\\", {0x82, 1, 2, 3, 0x80, 1, 2, 3, 0xFF}},
        EncodingCase{"pointw@1,2,3 point@1,2,3\\", {0x83, 1, 2, 3, 0x81, 1, 2, 3, 0xFF}},
        EncodingCase{"ret tc qlsret\\", {0x36, 0x7E, 0xB9, 0xFF}},
        EncodingCase{"jmp5 call=@1,2,7\\", {0x26, 5, 0x128, 1, 2, 7, 0xFF}},
        EncodingCase{"qlsload1 getpara@1,2\\", {0xBC, 1, 0, 0xBB, 1, 2, 0xFF}},
        EncodingCase{"+@1,2-@1,2*@1,2/@1,2%@1,2&@1,2|@1,2^@1,2\\",
                     {0xC1, 1, 2,    0xC2, 1, 2,    0xC3, 1, 2,    0xC4, 1, 2,   0xC5,
                      1,    2, 0xC6, 1,    2, 0xC7, 1,    2, 0xC8, 1,    2, 0xFF}},
        EncodingCase{"\t pal1\r\n:: tc\\", {0x42, 1, 0, 0x7E, 0xFF}},
        // Ten-operand keywords: opcode alone, then the flag word.
        EncodingCase{"zoom1,2,3,4,5,6,7,8\\", {0x49, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0xFF}},
        EncodingCase{"zoom1,2,3,4,5,6,7,8,@1 \\",
                     {0x49, 0x100, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 0xFF}},
        EncodingCase{"set@1,@2 \\", {0x4A, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}},
        // The end instruction is one word whatever follows.
        EncodingCase{"\\X yz]}", {0xFF}}, EncodingCase{"\\", {0xFF}}));

// The word after an opener is the position of its closer, and the word after `]` is the position
// of its opener. In `[ [ ] ]` the outer loop at 0 links to 7 and the inner one at 2 links to 4,
// while the closers at 4 and 7 link back to 2 and 0. Before an `else` the `}` leaves no word of
// its own: the block's link goes to the 0x18, as in `{=@1,0 } else { }`, where it is 4. A surplus
// `}` is accepted, unlike a surplus `]`.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Encoding,
    ::testing::Values(
        // A closer may link back to position 0.
        EncodingCase{"[]\\", {7, 2, 0xE, 0, 0, 0xFF}},
        EncodingCase{"[=@1,0\n]\\", {0x100, 4, 1, 0, 0xE, 0, 0, 0xFF}},
        // `[`, `]` and `{` match even before a lower-case letter.
        EncodingCase{"[pal1]\\", {7, 5, 0x42, 1, 0, 0xE, 0, 0, 0xFF}},
        EncodingCase{"[ ]tc\\", {7, 2, 0xE, 0, 0, 0x7E, 0xFF}},
        EncodingCase{"{tc}\\", {0x16, 3, 0x7E, 0x19, 0xFF}},
        EncodingCase{"[l5]\\", {6, 3, 5, 0xE, 0, 0, 0xFF}},
        EncodingCase{"[l@5]\\", {0x106, 3, 5, 0xE, 0, 0, 0xFF}},
        EncodingCase{"[lT]\\", {0x106, 3, 0x2004, 0xE, 0, 0, 0xFF}},
        EncodingCase{"[]5\\", {7, 2, 0xE, 0, 5, 0xFF}},
        EncodingCase{"[ ]=@1,0\\", {7, 2, 0x108, 0, 1, 0, 0xFF}},
        EncodingCase{"[ [ ] ]\\", {7, 7, 7, 4, 0xE, 2, 0, 0xE, 0, 0, 0xFF}},
        EncodingCase{"{=@1,0 } else { }\\", {0x110, 4, 1, 0, 0x18, 0x16, 7, 0x19, 0xFF}},
        EncodingCase{"{=@1,0 }:else{ }\\", {0x110, 4, 1, 0, 0x18, 0x16, 7, 0x19, 0xFF}},
        EncodingCase{"{=@1,0 } ;c\nelse\n;c2\n{ }\\", {0x110, 4, 1, 0, 0x18, 0x16, 7, 0x19, 0xFF}},
        // A label between `}` and `else` keeps them apart.
        EncodingCase{"{ }#5\nelse{ }\\", {0x16, 2, 0x19, 0x18, 0x16, 6, 0x19, 0xFF}},
        EncodingCase{"{ } }\\", {0x16, 2, 0x19, 0x19, 0xFF}},
        EncodingCase{"else{}\\", {0x18, 0x16, 3, 0x19, 0xFF}},
        EncodingCase{"{{}}\\", {0x16, 5, 0x16, 4, 0x19, 0x19, 0xFF}}));

TEST(Labels, RecordNumberAndNextWritePosition) {
    // `pal1` takes three words, so both labels after it stand at 3, and the one after `tc` at 4.
    // Duplicate numbers are both kept, in text order, and 2147483648 wraps to INT32_MIN.
    CompileResult r = compile_text("#-3 pal1 #5\n#5 tc #2147483648\\");
    ASSERT_EQ(r.ok, 1);
    ASSERT_EQ(label_table.count, 4);
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {-3, 0}, {5, 3}, {5, 3}, {INT32_MIN, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(label_table.entries[i].number, expected[i].first) << i;
        EXPECT_EQ(label_table.entries[i].position, expected[i].second) << i;
    }
}

TEST(Labels, EmptiedByEachCompile) {
    // Leaves two labels behind, so a compile that didn't reset the table would report 2 instead of
    // 0.
    compile_text("#1 #2\\");
    CompileResult r = compile_text("tc\\");
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(label_table.count, 0);
}

TEST(Labels, TwoHundredFiftySixFit) {
    // The largest count that fits; SyntaxErrors covers the label after it.
    CompileResult r = compile_text(repeat("#1 ", 256) + "\\");
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(label_table.count, 256);
}

TEST(Limits, AreaHoldsExactlyItsWords) {
    // 4,681 instructions of 7 words and the end word fill all 32,768 words.
    CompileResult r = compile_text(repeat("m1,2,3,4,5,6\n", 4681) + "\\");
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.words.size(), WORD_CODE_WORDS);
    EXPECT_EQ(r.words.back(), 0xFFu);
}

TEST(Limits, FamiliesHoldFourThousandNinetyFive) {
    // 4,095 brace instructions, the last a closer without opener.
    CompileResult r = compile_text(repeat("{}", 2047) + "} tc\\");
    EXPECT_EQ(r.ok, 1);
}

TEST(Compile, RecompileOverwritesFromTheStart) {
    compile_text("m1,2,3,4,5,6\\");
    // The cursor is set into this buffer directly. It is static so that the memory outlives the
    // test, and the length passed below leaves out the final zero.
    static std::vector<uint8_t> text = {'t', 'c', '\\', 0};
    set_text_cursor(text.data(), 3);
    ASSERT_EQ(compile_script(), 1);
    // The second program starts at word 0; words after it keep the first.
    EXPECT_EQ(word_code[0], 0x7Eu);
    EXPECT_EQ(word_code[1], 0xFFu);
    // Left from the first program, whose words begin 0x41, 1, 2.
    EXPECT_EQ(word_code[2], 2u);
    EXPECT_EQ(compiler.write_position, 2u);
}

}  // namespace
