// `qlstool exec` on small scripts: the JSON contract, keys, clock, loop,
// seeds and bad usage.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "authoring/png_io.h"
#include "support/run_tool.h"

namespace {

// Writes small scripts to a temporary file, runs the command-line tool on them as a separate run,
// and checks its exit status, output and written files. exec_tool is the way in for each test: it
// saves the script, puts the options before its path and returns the parsed result. With --json
// the tests read r.json; without it they read the text in r.out. Exit status separates the
// outcomes: 0 for a run that took place, even one ending in a script error, 1 for a script that
// does not compile, 2 for bad options.
std::string temp_path(const std::string& name) {
    // The process id keeps test processes running side by side from overwriting each other's
    // files. Within one process a name is reused, so each exec_tool call replaces the previous
    // script.
    return ::testing::TempDir() + "exec_" + std::to_string(getpid()) + "_" + name;
}

ToolResult exec_tool(const std::string& script, const std::string& args) {
    std::string path = temp_path("script.qls");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool opens it. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << script;
    return run_qlstool("exec " + args + " " + path);
}

// Expected hash of an all-zero frame. FrameFileHoldsTheFrameBuffer ties it to 384000 zero bytes
// (640 x 600), so it has to change with the frame size.
const char* ZERO_FRAME_SHA = "fec9afb531a8e036eba1d81651896e1b2c1f78b0234dbadc8e7549563f09407b";

TEST(ExecTool, ReportsEveryField) {
    // Three passes leave @0 at 3, then @1 becomes 3*2+1 = 7; other fields keep their starting
    // values.
    ToolResult r = exec_tool("[l3+@0,1]:=@1,@0*2+1:\\\n", "--json");
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json& j = r.json;
    EXPECT_EQ(j["stopped"], true);
    EXPECT_EQ(j["clock_ms"], 0);
    EXPECT_EQ(j["call_index"], 0);
    EXPECT_EQ(j["para_value"], 0);
    EXPECT_EQ(j["load_mode"], 0);
    ASSERT_EQ(j["variables"].size(), 1024u);
    EXPECT_EQ(j["variables"][0], 3);
    EXPECT_EQ(j["variables"][1], 7);
    EXPECT_EQ(j["messages"], nlohmann::json::array());
    EXPECT_EQ(j["frame_sha256"], ZERO_FRAME_SHA);
    EXPECT_EQ(j["base_palette"].size(), 256u);
    EXPECT_EQ(j["target_palette"][255], nlohmann::json::parse("[0,0,0]"));
    EXPECT_EQ(j["tone"], nlohmann::json::parse(R"({"first":0,"count":256,"blend":0,"level":256})"));
    EXPECT_EQ(j["palette_changed"], 0);
    ASSERT_EQ(j["views"].size(), 9u);
    EXPECT_EQ(j["views"][0], nlohmann::json::parse("[0,0,320,200,0,0]"));
    EXPECT_EQ(j["views"][8], nlohmann::json::parse("[0,0,640,480,0,0]"));
    EXPECT_EQ(j["screen_mode"], 0);
    EXPECT_EQ(j["clear_request"], 2);
    EXPECT_EQ(j["presents"], 0);
    EXPECT_EQ(j["sounds"], nlohmann::json::array());
    // [l 3 words, +@ 3 words, ] 3 words x 3 passes, =@ ... then the end.
    EXPECT_EQ(j["steps"], 1 + 3 * 2 + 1 + 1);
}

TEST(ExecTool, ScriptsByOptions) {
    struct Case {
        const char* name;
        const char* script;
        const char* args;
        int variable0;
        bool stopped;
        uint32_t clock_ms;
        uint32_t presents;
    };
    // K sets one bit per listed symbol: R is 1, S is 2, a is 4, so Return and A held give 5. A
    // plain [ runs again on each pass, so 100 steps make 33 passes of [, + and ]. The 243 ms of
    // the last case fit 1 ms per waiting step: a pass takes 103 steps and 100 ms, two passes use
    // 206 steps, and the 44 left are one + and 43 waits.
    const Case cases[] = {
        {"else-block runs", "{=1,2:=@0,1:}:else:{:=@0,2:}\\\n", "", 2, true, 0, 0},
        {"first block runs", "{=1,1:=@0,1:}:else:{:=@0,2:}\\\n", "", 1, true, 0, 0},
        {"test after each pass", "[:+@0,1:]<@0,4\\\n", "", 4, true, 0, 0},
        {"call and ret", "call1:=@0,@1*2:jmp9\n#1\n=@1,21:ret\n#9\n\\\n", "", 42, true, 0, 0},
        {"ret without call", "ret:=@0,1\\\n", "", 0, true, 0, 0},
        {"no keys", "=@0,KRSa\\\n", "", 0, true, 0, 0},
        {"held return and A", "=@0,KRSa\\\n", "--hold=13,65", 5, true, 0, 0},
        {"held left button", "=@0,KRSa\\\n", "--hold=1", 2, true, 0, 0},
        {"loop: specials pressed", "=@0,KRSa\\\n", "--max-steps=1 --loop=true", 3, false, 0, 0},
        {"loop and held a", "=@0,KRSa\\\n", "--hold=65 --max-steps=1 --loop=true", 7, false, 0, 0},
        {"t 60 waits a second", "t60:=@0,T\\\n", "", 60, true, 1000, 0},
        {"disp at 30", "disp30:=@0,1\\\n", "", 1, true, 500, 1},
        {"late cdisp is dropped", "t12:cdisp10:=@0,2\\\n", "", 2, true, 200, 0},
        {"early cdisp waits", "t8:cdisp10:=@0,3\\\n", "", 3, true, 167, 1},
        {"count 3000", "count3000:t60:=@0,4\\\n", "", 4, true, 2000, 0},
        {"seed", "=@0,R100\\\n", "--seed=5", 28, true, 0, 0},
        {"max steps", "[+@0,1]\\\n", "--max-steps=100", 33, false, 0, 0},
        // Restarted with cleared variables after each pass.
        {"loop restarts", "+@0,1:t6\\\n", "--max-steps=250 --loop=true", 1, false, 243, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags written as --flag=true: a bare flag must not be followed by
        // another option here.
        ToolResult r = exec_tool(c.script, std::string(c.args) + " --json");
        // ASSERT leaves the whole test, so a failed run skips the later cases instead of reading
        // fields from a report that lacks them.
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.json["variables"][0], c.variable0);
        EXPECT_EQ(r.json["stopped"], c.stopped);
        EXPECT_EQ(r.json["clock_ms"], c.clock_ms);
        EXPECT_EQ(r.json["presents"], c.presents);
    }
}

TEST(ExecTool, FatalErrorIsAMessageAndExitZero) {
    ToolResult r = exec_tool("jmp99\\\n", "--json");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.json["stopped"], true);
    EXPECT_EQ(r.json["messages"],
              nlohmann::json::parse(
                  R"([{"caption":"致命的エラー","text":"99番のラベルは存在しません.\n"}])"));
}

// A script that does not compile never runs, so the status is 1 and the JSON is an error report;
// offset 0 is where the unknown word starts.
TEST(ExecTool, CompileErrorGivesTheCompileReport) {
    ToolResult r = exec_tool("foo\\\n", "--json");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.json["ok"], false);
    EXPECT_EQ(r.json["offset"], 0);
}

TEST(ExecTool, FrameFileHoldsTheFrameBuffer) {
    std::string frame = temp_path("frame.bin");
    ToolResult r = exec_tool("\\\n", "--frame=" + frame + " --json");
    ASSERT_EQ(r.status, 0);
    std::ifstream in(frame, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string(384000, '\0'));
    EXPECT_EQ(r.json["frame_sha256"], ZERO_FRAME_SHA);
}

TEST(ExecTool, FramePngsShowTheToneOrThePaletteAsItIs) {
    // Entry 5 blends half way to the target and shows at half brightness;
    // entry 6 lies outside the tone range and shows the base colour.
    const std::string shown = temp_path("shown.png"), raw = temp_path("raw.png");
    ToolResult r = exec_tool(
        "dpal5,200,100,50 dpal5,0,0,250,1 dpal6,9,8,7 pset3,1,5 pset4,1,6 ptone128,128,5,5 "
        "disp\\\n",
        "--frame-png=" + shown + " --frame-png-raw=" + raw);
    ASSERT_EQ(r.status, 0) << r.out;
    const IndexedImage screen = read_indexed_png(shown);
    const IndexedImage base = read_indexed_png(raw);
    // Both files carry the same pixel indexes and differ only in their palettes.
    for (const IndexedImage* png : {&screen, &base}) {
        EXPECT_EQ(png->width, 640u);
        EXPECT_EQ(png->height, 600u);
        EXPECT_EQ(png->at(3, 1), 5);
        EXPECT_EQ(png->at(4, 1), 6);
        EXPECT_EQ(png->at(0, 0), 0);
    }
    auto colour = [](const IndexedImage& png, int i) {
        return std::vector<int>{png.palette[3 * i], png.palette[3 * i + 1], png.palette[3 * i + 2]};
    };
    // Blending 200,100,50 half way to 0,0,250 gives 100,50,150; half brightness then gives
    // 50,25,75.
    EXPECT_EQ(colour(screen, 5), (std::vector<int>{50, 25, 75}));
    EXPECT_EQ(colour(base, 5), (std::vector<int>{200, 100, 50}));
    EXPECT_EQ(colour(screen, 6), (std::vector<int>{9, 8, 7}));
    EXPECT_EQ(colour(base, 6), (std::vector<int>{9, 8, 7}));
}

TEST(ExecTool, SummaryGivesTheMeaningOfJapaneseMessages) {
    ToolResult r = exec_tool("jmp99\\\n", "");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(
        r.out.find("message 致命的エラー [fatal error]: 99番のラベルは存在しません. [label 99 "
                   "does not exist]\n"),
        std::string::npos)
        << r.out;
}

TEST(ExecTool, BadUsageExitsTwoWithoutOutput) {
    // exec_tool adds a script path to every call, so the --package case names two things to run.
    // "13," fails on the empty item after the comma.
    for (const char* args :
         {"--hold=300", "--hold=a", "--hold=13,", "--package=x.qls", "--max-steps=-5"}) {
        SCOPED_TRACE(args);
        ToolResult r = exec_tool("\\\n", args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
