// Option texts given to `qlstool exec --options`, read back through the
// script's option expressions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_tool.h"

namespace {

// Variables 0..12 = Oa Ob Oc Ox O2a O2b O2c O2x Oab Oac Oaa Obc Ozz.
const char* SCRIPT =
    "=@0,Oa:=@1,Ob:=@2,Oc:=@3,Ox:=@4,O2a:=@5,O2b:=@6,O2c:=@7,O2x:"
    "=@8,Oab:=@9,Oac:=@10,Oaa:=@11,Obc:=@12,Ozz\\\n";

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// `option_argument` is the option as written on the command line.
std::vector<int> run_with_argument(const std::string& option_argument) {
    std::string path = ::testing::TempDir() + "options_" + std::to_string(getpid()) + ".qls";
    std::ofstream(path, std::ios::binary) << SCRIPT;
    ToolResult run = run_qlstool("exec " + option_argument + " --json " + path);
    std::remove(path.c_str());
    const nlohmann::json& j = run.json;
    if (j.is_discarded()) return {};
    std::vector<int> v;
    for (int i = 0; i < 13; ++i) v.push_back(j["variables"][i]);
    return v;
}

std::vector<int> run_with_options(const std::string& options) {
    return run_with_argument("--options " + quoted(options));
}

TEST(OptionsThroughExec, ScriptsSeeTheParsedTables) {
    struct Case {
        std::string text;
        std::vector<int> vars;
    };
    //                        Oa Ob Oc Ox 2a 2b  2c 2x ab ac aa bc zz
    const Case cases[] = {
        {"", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"-A3", {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"/Bc12", {0, 1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 1, 0}},
        {"-ab", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"-abc5", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"-a-b", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"--a", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"-a5 -a", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"-x5 -x", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"-ab -ac", {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0}},
        {"-1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"-aa7 /ZZ -C2147483648", {1, 0, 1, 0, 7, 0, -2147483648, 0, 0, 0, 1, 0, 1}},
        {"x7 -x42y", {0, 0, 0, 1, 0, 0, 0, 42, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(run_with_options(c.text), c.vars) << '"' << c.text << '"';
}

TEST(OptionsThroughExec, EqualsFormGivesTheSameText) {
    const std::vector<int> none(13, 0);
    EXPECT_EQ(run_with_argument("--options="), none);  // empty, the file stays the file
    EXPECT_EQ(run_with_argument("--options=-A3"), run_with_options("-A3"));
    EXPECT_EQ(run_with_argument("--options -A3"), run_with_options("-A3"));
}

}  // namespace
