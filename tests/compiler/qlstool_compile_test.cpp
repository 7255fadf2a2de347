// `qlstool compile` through the built program: JSON fields, exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/run_tool.h"

namespace {

ToolResult run_compile(const std::string& args) {
    return run_qlstool("compile " + args);
}

std::string script_file(const std::string& name, const std::string& text) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tavro_compile_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(QlstoolCompile, JsonOfASuccessfulCompile) {
    std::string path = script_file("ok.txt", "; title=Demo,Part 2\n#5\n[=@1,0\n=@2,-1\n]\n#-1\\");
    ToolResult r = run_compile("--json " + path);
    ASSERT_EQ(r.status, 0);
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["ok"], true);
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
    EXPECT_EQ(j, nlohmann::json::parse(R"({"ok": false, "offset": 6, "near": [32, 49, 0, 0, 0],
        "error": ")" + path + R"(: syntax error at offset 6 near \" 1\\x00\\x00\\x00\""})"));
}

TEST(QlstoolCompile, ListingAndUsageErrors) {
    ToolResult r = run_compile(script_file("list.txt", "#3\n[l5 pal1 ]\\"));
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("#3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[l 5"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("pal 1,0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("-> 6"), std::string::npos) << r.out;

    r = run_compile(script_file("list_bad.txt", "pal 1"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("offset 3"), std::string::npos) << r.err;

    // "-" is standard input.
    r = run_compile("--json - < " + script_file("stdin.txt", "tc\\"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.json["words"], nlohmann::json::parse("[126,255]"));

    r = run_compile("--json --nonsense x.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
}

}  // namespace
