// Comment and title lines.
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "round_trip.h"

namespace {

struct TitleCase {
    std::string source;
    std::string title;  // "" when no title line set it
};

TEST(TitleLine, SetsTheWindowTitle) {
    const std::string long120(120, 'x');
    const TitleCase cases[] = {
        {"; title=Demo,Part 2\n\\", "TAVRO Demo(Part 2)"},
        {"; title=A,B,D\n\\", "TAVRO A,B(D)"},
        {"; title=x>Demo\n\\", "TAVRO Demo"},
        {";title=a>b>c,d\r\n\\", "TAVRO b>c(d)"},
        {";   title=Plain\r\n\\", "TAVRO Plain"},
        {"; title=\n\\", "TAVRO "},
        {"; title=\x82\xa0\n\\", "TAVRO \x82\xa0"},
        {"; titl=Plain\n\\", ""},
        {";\ttitle=Plain\n\\", ""},
        {"; Title=Plain\n\\", ""},
        {"; title=" + long120 + "\n\\", "TAVRO " + long120},
        {"; title=" + long120 + "x\n\\", ""},
        {"; title=" + long120.substr(1) + ",\n\\", "TAVRO " + long120.substr(1) + "()"},
        // The last title line that fits wins.
        {"; title=One\n; title=Two\n\\", "TAVRO Two"},
        {"; title=One\n; title=" + long120 + "x\n\\", "TAVRO One"},
    };
    for (const TitleCase& c : cases) {
        CompileResult r = compile_text(c.source);
        EXPECT_EQ(r.ok, 1) << c.source;
        EXPECT_EQ(compiler.window_title.value_or(""), c.title) << c.source;
        EXPECT_TRUE(round_trips(c.source)) << c.source;  // the disassembly keeps the title
    }
}

TEST(TitleLine, EndsAtCrOrLfAndAtTheEndOfTheText) {
    // A title ends at a CR and the rest of the line is compiled; a comment
    // runs to the LF.
    CompileResult r = compile_text("; title=A\rpal1\n;x\rpal2\n\\");
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(compiler.window_title.value_or(""), "TAVRO A");
    EXPECT_EQ(r.words, (std::vector<uint32_t>{0x42, 1, 0, 0xFF}));

    r = compile_text("; title=End");
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.offset, 11u);
    EXPECT_EQ(compiler.window_title.value_or(""), "TAVRO End");
}

TEST(CommentLine, KeepsThePreviousStatement) {
    // Comments and titles between `}` and `else` keep the merge, and after
    // `else` they may stand before the `{`.
    CompileResult r = compile_text("{ }\n; title=T\n;c\nelse ;c\n{ }\\");
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.words, (std::vector<uint32_t>{0x16, 2, 0x18, 0x16, 5, 0x19, 0xFF}));
}

}  // namespace
