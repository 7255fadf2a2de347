// `qlstool compile` through the built program: JSON fields, exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/run_tool.h"
#include "support/run_tool_streams.h"

namespace {

// Runs `qlstool compile` as a separate process on scripts written to a temporary directory, and
// checks its exit status, JSON, listing and diagnostics. Each test writes its input with
// script_file, puts the returned path into the argument string and reads the captured result. The
// exit status is 0 for success, 1 for a script that is rejected and 2 for wrong usage. Paths go
// into the command without quotes, so file names here must hold no blanks.
ToolResult run_compile(const std::string& args) {
    return run_qlstool("compile " + args);
}

std::string script_file(const std::string& name, const std::string& text) {
    // The process id keeps test processes that run at the same time out of each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tavro_compile_test_" + std::to_string(::getpid()));
    // Succeeds when the directory is already there, so every call can repeat it.
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool starts. Binary mode keeps line ends as written, which the expected offsets rely on.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(QlstoolCompile, JsonOfASuccessfulCompile) {
    std::string path = script_file("ok.txt", "; title=Demo,Part 2\n#5\n[=@1,0\n=@2,-1\n]\n#-1\\");
    ToolResult r = run_compile("--json " + path);
    ASSERT_EQ(r.status, 0);
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["ok"], true);
    // The loop opener at 0 links to its closer at 7, and -1 is printed as the unsigned word
    // 4294967295. The end word is at 10, which is where label -1 points.
    EXPECT_EQ(j["words"], nlohmann::json::parse("[256,7,1,0,192,2,4294967295,14,0,0,255]"));
    EXPECT_EQ(j["labels"], nlohmann::json::parse("[[5,0],[-1,10]]"));
    EXPECT_EQ(j["title"], "TAVRO Demo(Part 2)");
}

TEST(QlstoolCompile, NoTitleIsNull) {
    ToolResult r = run_compile("--json " + script_file("plain.txt", "tc\\"));
    ASSERT_EQ(r.status, 0);
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_TRUE(j["title"].is_null());
    EXPECT_EQ(j["labels"], nlohmann::json::array());
    EXPECT_EQ(j["words"], nlohmann::json::parse("[126,255]"));
}

TEST(QlstoolCompile, JsonOfASyntaxError) {
    const std::string path = script_file("bad.txt", "tc\npal 1");
    ToolResult r = run_compile("--json " + path);
    ASSERT_EQ(r.status, 1);
    nlohmann::json j = nlohmann::json::parse(r.out);
    // The contract's fields, and the author's message as "error".
    EXPECT_EQ(
        j,
        nlohmann::json::parse(
            R"({"ok": false, "offset": 6, "near": [32, 49, 0, 0, 0],
        "error": ")" +
            path +
            R"(:2:4: error: a blank after `pal`: operands follow the keyword directly, as in `pal1`"})"));
}

TEST(QlstoolCompile, ListingIsSourceThatCompilesToTheSameWords) {
    std::string path = script_file("list.txt", "#3\n[l5 pal1 ]\\");
    ToolResult r = run_compile(path);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("[l5 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("pal1 "), std::string::npos) << r.out;
    // The loop opener is at word 0; its three words and the three of `pal1` put the closer at 6.
    EXPECT_NE(r.out.find("; 0 -> 6"), std::string::npos) << r.out;
    ToolResult again = run_compile("--json " + script_file("list2.txt", r.out));
    ToolResult first = run_compile("--json " + path);
    ASSERT_EQ(again.status, 0) << r.out;
    // Compares the whole JSON, so labels and title must survive the listing as well as the words.
    EXPECT_EQ(again.json, first.json);
}

TEST(QlstoolCompile, ErrorsAndWarningsGoToStderrWithTheirPlace) {
    ToolStreams bad = run_qlstool_streams("compile " + script_file("e.txt", "tc\npal 1"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.empty()) << bad.out;
    // Compares the first line alone, because the source line and a caret follow it. Calling
    // script_file again rewrites the same text and returns the same path.
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
              script_file("e.txt", "tc\npal 1") +
                  ":2:4: error: a blank after `pal`: operands follow the keyword directly, as in "
                  "`pal1`");
    // Three blanks put the caret under column 4, the blank after `pal`.
    EXPECT_NE(bad.err.find("\npal 1\n   ^\n"), std::string::npos) << bad.err;

    // A warning leaves the words alone; -Werror turns it into a failure.
    const std::string warned = script_file("w.txt", "=@1,4294967297\n\\");
    ToolStreams w = run_qlstool_streams("compile " + warned);
    EXPECT_EQ(w.status, 0);
    // 4294967297 is 2^32 + 1, so the word keeps 1 and the listing shows that value.
    EXPECT_NE(w.out.find("=@1,1 "), std::string::npos) << w.out;
    EXPECT_NE(w.err.find(warned + ":1:5: warning: `4294967297` does not fit in 32 bits"),
              std::string::npos)
        << w.err;
    ToolStreams strict = run_qlstool_streams("compile -Werror " + warned);
    EXPECT_EQ(strict.status, 1);
    EXPECT_TRUE(strict.out.empty()) << strict.out;
    EXPECT_NE(strict.err.find(":1:5: error: "), std::string::npos) << strict.err;
    ToolResult json = run_compile("--json -Werror " + warned);
    EXPECT_EQ(json.status, 1);
    // With -Werror the JSON still holds the compiled words, though the status is 1 and the plain
    // listing is withheld.
    EXPECT_EQ(json.json["words"], nlohmann::json::parse("[192,1,1,255]"));
    EXPECT_EQ(run_compile("-Wall " + warned).status, 2);
}

TEST(QlstoolCompile, UsageErrors) {
    // "-" is standard input.
    ToolResult r = run_compile("--json - < " + script_file("stdin.txt", "tc\\"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.json["words"], nlohmann::json::parse("[126,255]"));

    r = run_compile("--json --nonsense x.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
}

}  // namespace
