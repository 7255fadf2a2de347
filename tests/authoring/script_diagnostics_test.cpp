// The author's report of a compile: line and column, the cause in English
// for each kind of error and warning, and the caret under the column.
#include <gtest/gtest.h>

#include "authoring/script_diagnostics.h"
#include "compiler/compile_fixture.h"

namespace {

TEST(SourcePosition, CountsLinesAndCharacters) {
    struct Case {
        std::string text;
        size_t offset, line, column;
    };
    const Case cases[] = {
        {"pal1", 0, 1, 1},
        {"pal1", 4, 1, 5},
        {"t1\npal 1", 6, 2, 4},
        {"t1\r\npal 1", 7, 2, 4},
        {"t1\n\n", 4, 3, 1},
        {"\t\tx", 2, 1, 3},
        {"\x82\xa0\x82\xa0x", 4, 1, 3},  // two double-byte characters, then x
        {"\xb1\xb2x", 2, 1, 3},          // half-width katakana are one byte each
        {"ab", 99, 1, 3},                // past the end: the end
    };
    for (const Case& c : cases) {
        const SourcePosition p = source_position(c.text, c.offset);
        EXPECT_EQ(p.line, c.line) << c.text << " @" << c.offset;
        EXPECT_EQ(p.column, c.column) << c.text << " @" << c.offset;
    }
}

// The first line of the report of `source`, which must fail or warn.
std::string first_line(const std::string& source, bool warnings_are_errors = false) {
    const CompileResult r = compile_text(source, true);
    // The compile has to come first, since the report is told whether it succeeded.
    const ScriptReport report = script_report("s.txt", source, r.ok != 0, warnings_are_errors);
    // Without a newline find() gives npos, and substr then returns the whole text.
    return report.text.substr(0, report.text.find('\n'));
}

TEST(ScriptReport, NamesTheCauseOfEachError) {
    struct Case {
        std::string source;
        std::string line;
    };
    // Errors found in one statement point at the spot: in `pal1,2,3\` that is column 9, just
    // behind the surplus operand. Loops and blocks that do not match are known only once the text
    // is read, so their place is just behind the end statement and the message names the line of
    // the bracket. Several sources have a blank before `\` because a variable reference may not be
    // followed by it directly; without the blank they would raise that error instead.
    const Case cases[] = {
        {"t1\npal1", "s.txt:2:5: error: the script ends without its end statement `\\`"},
        {"t1 palx1\\", "s.txt:1:4: error: unknown statement `palx1`"},
        {"}else{}\\",
         "s.txt:1:1: error: `}else` is no statement: write `}` and `else` apart, as "
         "`} else`"},
        {"disp 1\\",
         "s.txt:1:6: error: `1` begins no statement: operands follow their keyword "
         "directly, with no blank before them"},
        {"\\end",
         "s.txt:1:1: error: `\\end` is no statement: a lower-case letter may not "
         "follow the end statement `\\` directly"},
        {"Pal1\\", "s.txt:1:1: error: unknown statement `Pal1` (keywords are lower case)"},
        {"\x82\xa0\\", "s.txt:1:1: error: unknown statement `あ` (comments begin with `;`)"},
        {"t1\x01\\", "s.txt:1:3: error: byte 0x01 begins no statement"},
        {"{ } else t1 {}\\",
         "s.txt:1:10: error: `else` must be followed by a block that begins "
         "with `{`"},
        {"#x1\\", "s.txt:1:1: error: unknown statement `#x1`"},
        {"#*\\", "s.txt:1:2: error: `#` must be followed by a label number"},
        {"  pal 1,2\\",
         "s.txt:1:6: error: a blank after `pal`: operands follow the keyword "
         "directly, as in `pal1,2`"},
        {"m1, 2\\",
         "s.txt:1:4: error: a blank after a comma: the next operand follows the comma "
         "directly"},
        {"m1,2,3\\", "s.txt:1:7: error: `m` needs 6 operands, 3 given"},
        {"d\\", "s.txt:1:2: error: `d` needs at least 1 operand, none given"},
        {"tc5\\", "s.txt:1:4: error: `tc` takes no operands"},
        {"pal1,2,3\\", "s.txt:1:9: error: `pal` takes at most 2 operands, 3 given"},
        {"jmp1,2\\", "s.txt:1:7: error: `jmp` takes 1 operand, 2 given"},
        {"=@1,x\\",
         "s.txt:1:5: error: `x` begins no operand: an operand is a number, `@` and a "
         "variable number, or `K`, `O`, `T`, `R`, `P`, `F`"},
        {"=@1,@x\\", "s.txt:1:6: error: `@` must be followed by a variable number"},
        {"=@1,@1024*2 \\",
         "s.txt:1:6: error: variable number `1024` is out of range: variables "
         "are numbered 0 to 1023"},
        {"=@1,@2* \\", "s.txt:1:8: error: `*` must be followed by a number"},
        {"=@1,@2+ \\", "s.txt:1:8: error: `+` must be followed by a number"},
        {"=@1,@2-x \\", "s.txt:1:8: error: `-` must be followed by a number"},
        {"=@1,@2\\",
         "s.txt:1:7: error: `\\` after a variable reference: it ends at a comma, a "
         "blank, a line end or one of `:` `;` `]` `}`"},
        {"=@1,OA\\",
         "s.txt:1:6: error: an option test takes a lower-case letter, as in `Oa`, "
         "`Oab`, `O2a`"},
        {"[lK ]\\",
         "s.txt:1:4: error: the count of `[l` is a number or a plain variable such as "
         "`@5`"},
        {"[ ]@1 \\", "s.txt:1:6: error: `]` takes a plain number, not an expression"},
        {"t1\n[=@1,0\n\\", "s.txt:3:2: error: the loop `[=` on line 2 has no closing `]`"},
        {"[l5\n]=@1,0\n\\",
         "s.txt:3:2: error: the counted loop `[l` on line 1 is closed by `]=` "
         "on line 2: it must end with a plain `]`"},
        {"[>@1,0\n\n]<@1,0\\",
         "s.txt:3:8: error: `[>` on line 1 and `]<` on line 3 both test a "
         "condition: a loop tests at one end only"},
        {"t1\n ]\\", "s.txt:2:4: error: `]` on line 2 closes no loop"},
        {"{=@1,0 } else {\nt1\\", "s.txt:2:4: error: the block `{` on line 1 has no closing `}`"},
    };
    // The line is compared whole, so place, wording and operand counts are all fixed.
    for (const Case& c : cases) EXPECT_EQ(first_line(c.source), c.line) << c.source;
}

TEST(ScriptReport, NamesTheCauseOfEachWarning) {
    struct Case {
        std::string source;
        std::string line;
    };
    // -4294967297 is -(2^32 + 1), so keeping its low 32 bits leaves -1. Text behind the end
    // statement has two wordings, one for the same line and one for later lines. The last row is a
    // mere warning turned into an error by the flag.
    const Case cases[] = {
        {"jmp>@1,0,12\\",
         "s.txt:1:10: warning: no `#12` defines label 12: the script stops with "
         "an error when this runs"},
        {"=@1,-4294967297 \\",
         "s.txt:1:5: warning: `-4294967297` does not fit in 32 bits and "
         "reads as -1"},
        {"#3\n#3\\",
         "s.txt:2:1: warning: label 3 is defined again: jumps go to the first `#3`, on "
         "line 1"},
        {"\\ t1",
         "s.txt:1:3: warning: text after the end statement `\\` on its line is never read"},
        {"\\\n\nt1", "s.txt:3:1: warning: text after the end statement `\\` is never compiled"},
        {"jmp1\\",
         "s.txt:1:4: error: no `#1` defines label 1: the script stops with an error when "
         "this runs [-Werror]"},
    };
    // The expected text itself selects the mode: a line ending in [-Werror] is compiled with
    // warnings as errors, the others without.
    for (const Case& c : cases)
        EXPECT_EQ(first_line(c.source, c.line.ends_with("[-Werror]")), c.line) << c.source;
}

TEST(ScriptReport, ShowsTheLineWithACaretAndTheBlockItNames) {
    // A title ends at the CR; the loop after it is on the same line.
    const std::string source = "t1\r\n; title=\x82\xa0\r\t[l5\r\n\\\r\n";
    const CompileResult r = compile_text(source, true);
    ASSERT_EQ(r.ok, 0);
    const ScriptReport report = script_report("s.txt", source, false, false);
    EXPECT_TRUE(report.failed);
    EXPECT_EQ(report.error, "s.txt:3:2: error: the loop `[l` on line 2 has no closing `]`");
    // error holds the first line alone, while text adds the source lines and the note. The CR is
    // shown as a blank, and the caret line pads by width: 8 + 2 for the wide character + 1 for the
    // CR gives 11 blanks. The tab is repeated as a tab so that the caret lines up at any tab
    // width.
    EXPECT_EQ(report.text,
              "s.txt:3:2: error: the loop `[l` on line 2 has no closing `]`\n"
              "\\\n"
              " ^\n"
              "s.txt:2:12: note: the loop opens here\n"
              "; title=あ \t[l5\n"
              "           \t^\n");
}

TEST(ScriptReport, WarningsFailOnlyAsErrors) {
    // Gives two warnings and no error: the second `#1` is at column 4, and the operand of jmp2 at
    // column 10 names a label that does not exist.
    const std::string source = "#1 #1 jmp2\\";
    ASSERT_EQ(compile_text(source, true).ok, 1);
    const ScriptReport lenient = script_report("s.txt", source, true, false);
    // Warnings alone leave error empty, so a caller can tell success from failure by either field.
    EXPECT_FALSE(lenient.failed);
    EXPECT_EQ(lenient.error, "");
    EXPECT_EQ(lenient.warnings,
              (std::vector<std::string>{"s.txt:1:4: warning: label 1 is defined again: jumps go to "
                                        "the first `#1`, on line 1",
                                        "s.txt:1:10: warning: no `#2` defines label 2: the script "
                                        "stops with an error when this runs"}));
    // The note about the first definition is in the full text but not in the list of warnings,
    // which holds one line for each.
    EXPECT_NE(lenient.text.find("s.txt:1:1: note: the first definition\n"), std::string::npos);
    const ScriptReport strict = script_report("s.txt", source, true, true);
    EXPECT_TRUE(strict.failed);
    // Only the first warning becomes the error line, with the tag at its end.
    EXPECT_EQ(strict.error,
              "s.txt:1:4: error: label 1 is defined again: jumps go to the first "
              "`#1`, on line 1 [-Werror]");
    // The list keeps its "warning:" wording in strict mode, too.
    EXPECT_EQ(strict.warnings, lenient.warnings);
}

}  // namespace
