// qlstool cg-decode and cg-param from outside, as their users call them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "cg_reference.h"
#include "cg_test_util.h"
#include "support/run_tool.h"

namespace {

// Runs the command-line tool as a separate process and checks its exit status, its standard output
// and the files it leaves behind. The fixture gives each test a scratch directory, through which
// inputs and the decoded buffer pass as whole binary files. Decoded buffers are compared with what
// reference_decode makes of the same stream and starting background.
class QlstoolCg : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name together keep tests that run at the same time in separate
        // processes out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("tavro_cg_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The stream is a temporary, so it is flushed and closed when the statement ends, before a
    // test starts the tool on the file.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // A file that cannot be opened reads as an empty vector, so an output that was never created
    // fails the comparison with a full buffer.
    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
    }
    std::filesystem::path dir;
};

TEST_F(QlstoolCg, DecodeWritesTheBufferAndTheResult) {
    auto s =
        cg_stream({0xF2, 5, 9, 0xD2, 0x4E + 3, 0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x2A, 0x01});
    write("s.cg", s);
    struct Case {
        std::string at;
        int32_t x, y;
    } cases[] = {{"--at 10,3", 10, 3}, {"--at -4,1", -4, 1}, {"--at=-700,-1", -700, -1}};
    for (const Case& c : cases) {
        ToolResult r = run_qlstool("cg-decode --json " + c.at + " --fill 7 --out " + path("out") +
                                   " " + path("s.cg"));
        ASSERT_EQ(r.status, 0) << c.at;
        // Comparing the whole object also rejects extra keys. The stream ends in 2A 01, yet the
        // result is 0x2A alone, not the word 0x012A.
        EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json({{"result", 0x2A}})) << c.at;
        // Starting from the fill value means that pixels the stream leaves alone must still be 7
        // in the tool's output.
        std::vector<uint8_t> want(FB_BYTES, 7);
        reference_decode(want, s, c.x, c.y);
        EXPECT_TRUE(read("out") == want) << c.at;
    }
    // A background file instead of a fill.
    std::vector<uint8_t> bg = patterned(FB_BYTES, 4), want = bg;
    write("bg", bg);
    ToolResult r = run_qlstool("cg-decode --json --at 0,0 --background " + path("bg") + " --out " +
                               path("out") + " " + path("s.cg"));
    ASSERT_EQ(r.status, 0);
    reference_decode(want, s, 0, 0);
    EXPECT_TRUE(read("out") == want);
}

// The word is read low byte first: 02 01 gives 2 + 1 * 256 = 258.
TEST_F(QlstoolCg, ParamReadsTheWord) {
    write("s.cg", cg_stream({0xD3, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01}));
    ToolResult r = run_qlstool("cg-param --json " + path("s.cg"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json({{"parameter", 258}}));
}

// Status 2 is for a bad command line and leaves standard output empty; status 1 is for a file that
// is missing or too short and still reports a JSON error. Giving both --fill and --background
// yields 2 although the background is also too short, so usage is judged first.
TEST_F(QlstoolCg, BadUsageAndRefusedInput) {
    write("s.cg", cg_stream({0xFE}));
    write("short", std::vector<uint8_t>(100, 0));
    const std::string out = " --out " + path("out") + " ";
    struct Case {
        std::string args;
        int status;
    } cases[] = {
        {"cg-decode --json" + out + path("s.cg"), 2},         // no --at
        {"cg-decode --json --at 1" + out + path("s.cg"), 2},  // not X,Y
        {"cg-decode --json --at 1,2x" + out + path("s.cg"), 2},
        {"cg-decode --json --at 0,0 --fill 256" + out + path("s.cg"), 2},
        {"cg-decode --json --at 0,0 --fill 1 --background " + path("short") + out + path("s.cg"),
         2},
        {"cg-decode --json --at 0,0" + out + path("missing.cg"), 1},
        {"cg-decode --json --at 0,0 --background " + path("short") + out + path("s.cg"), 1},
        {"cg-param --json " + path("missing.cg"), 1},
    };
    for (const Case& c : cases) {
        ToolResult r = run_qlstool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        if (c.status == 1) {
            EXPECT_TRUE(nlohmann::json::parse(r.out).contains("error")) << c.args;
        } else {
            EXPECT_EQ(r.out, "") << c.args;
        }
    }
}

}  // namespace
