// docs/scripting.md is held to the compiler: every script example compiles
// (and round-trips through the disassembler), every example of its tables
// compiles, the keyword table names every keyword with an example that uses
// it, and its input-option examples read as it says.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "compiler/disassemble.h"
#include "compiler/keyword_table.h"
#include "config/input_options.h"
#include "round_trip.h"
#include "shell/input_options.h"

namespace {

// Reads the scripting guide as lines, picks out its fenced scripts and tables, and feeds the
// examples to the compiler and the input-option parser. A guide that can't be opened gives no
// lines; the minimum counts and the check for unlisted keywords then fail, so no test passes on an
// empty guide.
std::vector<std::string> doc_lines() {
    std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/docs/scripting.md");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The fenced blocks marked as scripts.
std::vector<std::string> script_blocks(const std::vector<std::string>& lines) {
    std::vector<std::string> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The fence must match exactly; blocks marked otherwise are not compiled.
        if (lines[i] != "```qls") continue;
        std::string block;
        // Advances the outer index too, leaving it on the closing fence so that this isn't read as
        // a new opening one.
        for (++i; i < lines.size() && lines[i] != "```"; ++i) block += lines[i] + "\n";
        blocks.push_back(block);
    }
    return blocks;
}

// A table: its header cells and rows of cells, `\|` read as `|`.
struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    // Starts after the leading `|`. A cell is stored when its closing `|` is reached, so text
    // after the last one is dropped: `| a\|b | c |` gives `a|b` and `c`.
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (line[i] == '|') {
            const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            // A blank cell has no first character to cut from and is kept as empty, so later cells
            // stay in their columns.
            out.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return out;
}

std::vector<Table> tables(const std::vector<std::string>& lines) {
    std::vector<Table> out;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // A table is a row followed by a line that begins with `|---`, with no blank after the
        // bar.
        if (!lines[i].starts_with("|") || !lines[i + 1].starts_with("|---")) continue;
        Table t{cells(lines[i]), {}};
        // Skips the header and separator. The line that ends the table doesn't begin with `|`, so
        // the outer loop loses no header by stepping over it.
        for (i += 2; i < lines.size() && lines[i].starts_with("|"); ++i)
            t.rows.push_back(cells(lines[i]));
        out.push_back(t);
    }
    return out;
}

// The text of the first code span of a cell.
std::string code_of(const std::string& cell) {
    // Without a backquote, a + 1 wraps to 0 and the second search fails as well, which gives the
    // empty result below.
    const size_t a = cell.find('`'), b = cell.find('`', a + 1);
    return a == std::string::npos || b == std::string::npos ? "" : cell.substr(a + 1, b - a - 1);
}

int column(const Table& t, const std::string& name) {
    for (size_t i = 0; i < t.header.size(); ++i)
        if (t.header[i] == name) return static_cast<int>(i);
    return -1;
}

// Whether the compiled words hold an instruction with `opcode`.
bool uses_opcode(uint32_t opcode) {
    // Steps from instruction to instruction rather than scanning words, so an operand that happens
    // to equal the opcode doesn't count. It looks at the latest compile.
    for (size_t pos = 0; pos < compiler.write_position;) {
        const DecodedInstruction d =
            decode_instruction(word_code.data(), compiler.write_position, pos);
        if (d.opcode == opcode) return true;
        pos += d.size;
    }
    return false;
}

TEST(ScriptingDoc, EveryScriptExampleCompilesAndRoundTrips) {
    const std::vector<std::string> blocks = script_blocks(doc_lines());
    EXPECT_GE(blocks.size(), 8u);
    for (const std::string& b : blocks) {
        const CompileResult r = compile_text(b);
        EXPECT_EQ(r.ok, 1) << "fails at " << r.offset << ":\n" << b;
        EXPECT_TRUE(round_trips(b)) << b;
    }
}

TEST(ScriptingDoc, EveryTableExampleCompiles) {
    int examples = 0;
    for (const Table& t : tables(doc_lines())) {
        const int col = column(t, "example");
        if (col < 0) continue;
        for (const auto& row : t.rows) {
            const std::string example = code_of(row.at(col));
            // An empty example would compile as a bare end statement and prove nothing.
            ASSERT_FALSE(example.empty()) << row.at(0);
            // The line break ends a trailing comment or variable reference before the end
            // statement; `=@0,@3` directly followed by `\` is rejected.
            const CompileResult r = compile_text(example + "\n\\");
            EXPECT_EQ(r.ok, 1) << example << " fails at " << r.offset;
            ++examples;
        }
    }
    EXPECT_GE(examples, 100);
}

TEST(ScriptingDoc, TheKeywordTableHasEveryKeywordWithAnExampleThatUsesIt) {
    std::set<std::string> listed;
    for (const Table& t : tables(doc_lines())) {
        if (column(t, "keyword") != 0 || column(t, "example") < 0) continue;
        for (const auto& row : t.rows) {
            const std::string keyword = code_of(row[0]);
            listed.insert(keyword);
            int number = -1;
            for (int n = 0; n < KEYWORD_COUNT; ++n)
                if (KEYWORD_TEXTS[n] == keyword) number = n;
            // Guards the checks below, which derive an opcode from this number.
            ASSERT_GE(number, 0) << keyword << " is no keyword";
            const std::string example = code_of(row[column(t, "example")]);
            ASSERT_EQ(compile_text(example + "\n\\").ok, 1) << example;
            // A label adds no instruction, so the label table shows that the example used one.
            if (number == KEYWORD_LABEL) {
                EXPECT_GT(label_table.count, 0) << example;
            }
            if (number > KEYWORD_END) {
                // Past KEYWORD_END the opcode is the keyword's number less 3. Keywords up to
                // there, labels aside, just have to compile.
                EXPECT_TRUE(uses_opcode(number - 3)) << keyword << ": " << example;
            }
        }
    }
    for (int n = 0; n < KEYWORD_COUNT; ++n) {
        // The one keyword the guide may leave out.
        if (KEYWORD_TEXTS[n] != ":") {
            EXPECT_TRUE(listed.count(std::string(KEYWORD_TEXTS[n]))) << KEYWORD_TEXTS[n];
        }
    }
}

// "`Oa` 1, `O2a` 0": each option test with the value it gives.
TEST(ScriptingDoc, InputOptionExamplesReadAsTheySay) {
    int checked = 0;
    // Group 1 is the optional 2, groups 2 and 3 the letters, group 4 the expected value. `O2a`
    // reads option_value(0), `Oab` option_pair(0, 1) and `Oa` option_given(0).
    const std::regex test("`O(2?)([a-z])([a-z]?)` (-?[0-9]+)");
    for (const Table& t : tables(doc_lines())) {
        if (column(t, "options") != 0) continue;
        for (const auto& row : t.rows) {
            // Sets the options that the lookups below read, so it comes before the row's tests.
            parse_input_options(code_of(row[0]));
            for (std::sregex_iterator m(row[1].begin(), row[1].end(), test), end; m != end; ++m) {
                const int letter = (*m)[2].str()[0] - 'a';
                int32_t value = 0;
                if ((*m)[1].length() > 0)
                    value = option_value(letter);
                else if ((*m)[3].length() > 0)
                    value = option_pair(letter, (*m)[3].str()[0] - 'a');
                else
                    value = option_given(letter);
                EXPECT_EQ(value, std::stoi((*m)[4].str())) << row[0] << ": " << m->str();
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 15);
}

}  // namespace
