// The INI text format: lines, lookups and writes, without any file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/ini_file.h"

namespace {

using namespace std::string_literals;

// Passed as the default, so an absent key can be told from an empty value. The leading control
// byte keeps it apart from the values in these tests.
const std::string MISSING = "\x01missing";

// The buffer of 1 MiB is far larger than the values here, so none is cut.
std::string read(const IniFile& ini, const std::string& section, const std::string& key) {
    return ini_get_string(ini, section, key, MISSING, 1u << 20);
}

// A name as lookups compare it: trimmed, ASCII letters in lower case.
std::string folded(const std::string& name) {
    size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    std::string out = name.substr(first, name.find_last_not_of(" \t") + 1 - first);
    // Bytes above ASCII stay as they are: \xc4 and \xe4 remain two different names, as they do in
    // lookups.
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// Every key of every section as the reader sees it, by folded names.
Values every_value(const IniFile& ini) {
    Values values;
    std::string section;
    bool in_section = false;
    for (const IniLine& line : ini.lines) {
        size_t first = line.text.find_first_not_of(" \t");
        if (first != std::string::npos && line.text[first] == '[') {
            size_t close = line.text.find(']', first);
            // Without a closing bracket the count is npos and substr takes the rest of the line,
            // so "[open" names the section open.
            section =
                line.text.substr(first + 1, close == std::string::npos ? close : close - first - 1);
            in_section = true;
            continue;
        }
        size_t equals = line.text.find('=');
        // Order matters here: once an equals sign is known to exist, the line has a non-blank
        // character, so first is a valid index.
        if (!in_section || equals == std::string::npos || line.text[first] == ';') continue;
        std::string key = line.text.substr(0, equals);
        // The value comes from the lookup, not from this line. Of duplicate keys both passes store
        // the first one's value, and a key found just in a second section of the same name is
        // stored as MISSING.
        values[{folded(section), folded(key)}] = read(ini, section, key);
    }
    return values;
}

TEST(IniParse, SplitsLinesAndJoinsThemBack) {
    struct Case {
        std::string bytes;
        std::vector<std::pair<std::string, LineEnd>> lines;
    };
    // A CR belongs to the ending only when it stands right before the LF, and then just one of
    // them: "a\r\r\n" is the text "a\r" with a CR LF ending. A final line ending does not open
    // another, empty line.
    const Case cases[] = {
        {"", {}},
        {"\n", {{"", LineEnd::lf}}},
        {"a", {{"a", LineEnd::none}}},
        {"a\nb", {{"a", LineEnd::lf}, {"b", LineEnd::none}}},
        {"a\r\nb\n", {{"a", LineEnd::crlf}, {"b", LineEnd::lf}}},
        {"a\rb\n", {{"a\rb", LineEnd::lf}}},
        {"a\r\r\n", {{"a\r", LineEnd::crlf}}},
        {"\r", {{"\r", LineEnd::none}}},
        {"\r\n\r\n", {{"", LineEnd::crlf}, {"", LineEnd::crlf}}},
        {"x\0y\n\0"s, {{"x\0y"s, LineEnd::lf}, {"\0"s, LineEnd::none}}},
        {"\xff\xfe[\x82\xa0]\n", {{"\xff\xfe[\x82\xa0]", LineEnd::lf}}},
    };
    for (const Case& c : cases) {
        IniFile ini = ini_parse(c.bytes);
        ASSERT_EQ(ini.lines.size(), c.lines.size()) << c.bytes;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(ini.lines[i].text, c.lines[i].first) << c.bytes << " line " << i;
            EXPECT_EQ(ini.lines[i].end, c.lines[i].second) << c.bytes << " line " << i;
        }
        EXPECT_EQ(ini_text(ini), c.bytes);
    }
}

TEST(IniLookup, FindsTheFirstMatchingSectionAndKey) {
    // The s suffix on one piece applies to the whole joined literal, so the NUL in the nul line
    // does not cut the text short.
    const std::string file =
        "top=outside any section\n"
        "[Main]\n"
        "Alpha=1\n"
        "  beta  =  two words  \t\n"
        "ALPHA=duplicate\n"
        "; gamma=comment\n"
        "\t;delta=comment\n"
        "no equals here\n"
        "eq=a=b\n"
        "=empty name\n"
        "dq=\"double\"\n"
        "sq='single'\n"
        "mixed=\"x'\n"
        "lone=\"\n"
        "pair=\"\"\n"
        "inner=\"a\"b\"\n"
        "spaced=\" a \"\n"
        "crlf=v\r\n"
        "cr=a\rb\n"
        "tailcr=v\r\r\n"
        "nul=a\0b\n"s
        "\xc4=latin\n"
        "empty=\n"
        "[ Other ] trailing\n"
        "k=other\n"
        "[main]\n"
        "late=in the second Main\n"
        "  [open\n"
        "o=unclosed header\n"
        "[]\n"
        "e=empty section name\n";
    const IniFile ini = ini_parse(file);
    struct Case {
        std::string section, key, value;
    };
    // Only the first section of a name is searched, so late in the second [main] is not found.
    // Keys above the first header cannot be reached, not even through the empty name, which
    // belongs to "[]". One pair of matching quotes is removed, and blanks inside it stay; a lone
    // or mismatched quote is part of the value. A line that starts with a semicolon is no key,
    // even when asked for by its full name.
    const Case cases[] = {
        {"Main", "Alpha", "1"},
        {"MAIN", "alpha", "1"},
        {" Main\t", " ALPHA ", "1"},
        {"Main", "beta", "two words"},
        {"Main", "gamma", MISSING},
        {"Main", "; gamma", MISSING},
        {"Main", ";delta", MISSING},
        {"Main", "no equals here", MISSING},
        {"Main", "eq", "a=b"},
        {"Main", "", "empty name"},
        {"Main", "dq", "double"},
        {"Main", "sq", "single"},
        {"Main", "mixed", "\"x'"},
        {"Main", "lone", "\""},
        {"Main", "pair", ""},
        {"Main", "inner", "a\"b"},
        {"Main", "spaced", " a "},
        {"Main", "crlf", "v"},
        {"Main", "cr", "a\rb"},
        {"Main", "tailcr", "v\r"},
        {"Main", "nul", "a\0b"s},
        {"Main", "\xc4", "latin"},
        {"Main", "\xe4", MISSING},
        {"Main", "empty", ""},
        {"Main", "top", MISSING},
        {"", "top", MISSING},
        {"Main", "k", MISSING},
        {"other", "K", "other"},
        {"Main", "late", MISSING},
        {"open", "o", "unclosed header"},
        {"", "e", "empty section name"},
        {"Absent", "k", MISSING},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(ini, c.section, c.key), c.value) << '[' << c.section << "] " << c.key;
    }
}

TEST(IniLookup, IntegersReadTheLeadingDecimalNumber) {
    struct Case {
        const char* value;  // nullptr: no such key
        int32_t want;
    };
    // No key and an empty value give the default 99, but text without a leading number gives 0.
    // Only one sign is read, so "--1" is 0. Large numbers wrap at 32 bits: 2147483648 becomes
    // INT32_MIN, and 4294967297, which is 2^32 + 1, becomes 1.
    const Case cases[] = {
        {nullptr, 99},
        {"", 99},
        {"\"\"", 99},
        {"0", 0},
        {"12", 12},
        {"12abc", 12},
        {"1 2", 1},
        {"abc", 0},
        {"-7", -7},
        {"+5", 5},
        {"-", 0},
        {"--1", 0},
        {"+-1", 0},
        {"0x10", 0},
        {"\"42\"", 42},
        {"'-3'", -3},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},
        {"4294967297", 1},
        {"-2147483648", INT32_MIN},
        {"\xb2\xb3", 0},
    };
    for (const Case& c : cases) {
        std::string file = "[s]\n";
        if (c.value) file += "k=" + std::string(c.value) + "\n";
        EXPECT_EQ(ini_get_int(ini_parse(file), "S", "K", 99), c.want)
            << (c.value ? c.value : "(no key)");
    }
}

TEST(IniLookup, StringsAreCutToTheBuffer) {
    const IniFile ini = ini_parse("[s]\nk=abcdef\nq=\"abcdef\"\n");
    struct Case {
        const char* key;
        size_t buffer;
        std::string want;
    };
    // The size includes a terminating NUL, so 6 bytes hold "abcde" and sizes 0 and 1 hold nothing.
    // Quotes go before the cut: q in 3 bytes is "ab". The default is cut in the same way, as "de"
    // in 3 bytes shows.
    const Case cases[] = {
        {"k", 0, ""},       {"k", 1, ""},         {"k", 2, "a"},      {"k", 6, "abcde"},
        {"k", 7, "abcdef"}, {"k", 100, "abcdef"}, {"q", 3, "ab"},     {"q", 8, "abcdef"},
        {"none", 0, ""},    {"none", 3, "de"},    {"none", 4, "def"}, {"none", 50, "def"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini_get_string(ini, "s", c.key, "def", c.buffer), c.want)
            << c.key << " in " << c.buffer << " bytes";
    }
}

TEST(IniSet, ChangesOnlyWhatTheWriteNeeds) {
    struct Case {
        const char* what;
        std::string before, section, key, value, after, reads;
    };
    // A replaced line keeps all up to its old value, so "  Key = old  " becomes "  Key = new",
    // with its own line ending. Added lines take the ending of the file's first line. A new
    // section gets a blank line before it unless the file is empty or already ends in one. A last
    // line "a=1\r" without an ending is the special case: a bare LF would turn its CR into part of
    // the ending, so it gets CR LF even in an LF file.
    const Case cases[] = {
        {"replace in place", "; head\r\n[S]\n  Key = old  \nb=2\n\n[T]\nkey=t\n", "s", "KEY", "new",
         "; head\r\n[S]\n  Key = new\nb=2\n\n[T]\nkey=t\n", "new"},
        {"replace keeps the line's CR LF", "[S]\na=1\r\nb=2\n", "S", "a", "5", "[S]\na=5\r\nb=2\n",
         "5"},
        {"replace the last line without an ending", "[S]\na=1", "S", "a", "22", "[S]\na=22", "22"},
        {"replace only the first of duplicate keys", "[S]\na=1\nA=2\n", "S", "a", "3",
         "[S]\na=3\nA=2\n", "3"},
        {"replace with an empty value", "[S]\na=1\n", "S", "a", "", "[S]\na=\n", ""},
        {"replace a value that ends in CR", "[S]\na=v\r\r\n", "S", "a", "w", "[S]\na=w\r\n", "w"},
        {"the same value leaves the line as it is", "[S]\na = 1 \t\n", "S", "a", "1",
         "[S]\na = 1 \t\n", "1"},
        {"replace keeps the section's spelling", "[tavro1]\nXPOS=1\n", "TAVRO1", "xpos", "-5",
         "[tavro1]\nXPOS=-5\n", "-5"},
        {"add after the section's last key", "[S]\na=1\n;note\n\n[T]\n", "S", "b", "2",
         "[S]\na=1\nb=2\n;note\n\n[T]\n", "2"},
        {"add to a section without keys", "[S]\n\n[T]\nx=1\n", "S", "b", "2",
         "[S]\nb=2\n\n[T]\nx=1\n", "2"},
        {"add to the first of duplicate sections", "[S]\na=1\n[S]\nb=9\n", "S", "b", "2",
         "[S]\na=1\nb=2\n[S]\nb=9\n", "2"},
        {"add after a header that ends the file", "[S]", "S", "b", "2", "[S]\nb=2\n", "2"},
        {"add in a CR LF file", "[S]\r\na=1\r\n", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n", "2"},
        {"add with the first line's ending", "[S]\na=1\r\n", "S", "b", "2", "[S]\na=1\r\nb=2\n",
         "2"},
        {"new section after keys outside sections", "a=1\n", "T", "k", "v", "a=1\n\n[T]\nk=v\n",
         "v"},
        {"new section after a blank line", "[S]\na=1\n\n", "T", "k", "v", "[S]\na=1\n\n[T]\nk=v\n",
         "v"},
        {"new section in a new file", "", "T", "k", "v", "[T]\nk=v\n", "v"},
        {"new section after a last line without an ending", "[S]\na=1", "T", "k", "v",
         "[S]\na=1\n\n[T]\nk=v\n", "v"},
        {"new section in a CR LF file", "[S]\r\na=1\r\n", "T", "k", "v",
         "[S]\r\na=1\r\n\r\n[T]\r\nk=v\r\n", "v"},
        {"a last line ending in CR keeps its CR", "[S]\na=1\r", "T", "k", "v",
         "[S]\na=1\r\r\n\n[T]\nk=v\n", "v"},
        {"names and value are trimmed", "", " T\t", " k ", "  v w  ", "[T]\nk=v w\n", "v w"},
        {"quotes are written as given", "", "T", "k", "\"q\"", "[T]\nk=\"q\"\n", "q"},
        {"other bytes pass through", "[S]\n\xff=\x82\xa0\n", "S", "\xff", "a\0b"s,
         "[S]\n\xff=a\0b\n"s, "a\0b"s},
    };
    for (const Case& c : cases) {
        IniFile ini = ini_parse(c.before);
        // Taken before the write. The written key is erased from this copy later, and the rest
        // must read the same afterwards, which catches a write that shadows or damages a
        // neighbour.
        Values others = every_value(ini);
        ASSERT_TRUE(ini_set(ini, c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(ini_text(ini), c.after) << c.what;
        // Parsed again from the text, so the checks see what a later load would see and not just
        // the lines in memory.
        IniFile reread = ini_parse(ini_text(ini));
        EXPECT_EQ(read(reread, c.section, c.key), c.reads) << c.what;
        Values now = every_value(reread);
        others.erase({folded(c.section), folded(c.key)});
        for (const auto& [name, value] : others) {
            EXPECT_EQ(now[name], value) << c.what << ": [" << name.first << "] " << name.second;
        }
    }
}

TEST(IniSet, RefusesTextThatWouldNotReadBack) {
    struct Case {
        std::string section, key, value;
    };
    // A line break in any of the three would split the line, a closing bracket would end the
    // section name early, and an equals sign would end the key early. A key that starts with a
    // bracket or semicolon would read back as a header or comment; " ;a" counts, since names are
    // trimmed.
    const Case cases[] = {
        {"S", "a", "x\ny"}, {"S", "a", "x\ry"}, {"S", "a", "x\r\n"}, {"S", "a\n", "1"},
        {"S", "\ra", "1"},  {"S\n", "a", "1"},  {"S\r", "a", "1"},   {"S]", "a", "1"},
        {"a]b", "a", "1"},  {"S", "a=b", "1"},  {"S", "=", "1"},     {"S", "[a", "1"},
        {"S", " ;a", "1"},  {"T", ";", "1"},
    };
    const std::string file = "[S]\na=1\n";
    for (const Case& c : cases) {
        IniFile ini = ini_parse(file);
        EXPECT_FALSE(ini_set(ini, c.section, c.key, c.value))
            << '[' << c.section << "] " << c.key << '=' << c.value;
        // A refusal must come before any change: the last case names a section that does not
        // exist, and no [T] header may be left behind.
        EXPECT_EQ(ini_text(ini), file);
    }
}

}  // namespace
