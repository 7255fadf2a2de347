// Whole-program runs of the commands through qlstool exec: scripts alone,
// and packages (with pictures, palettes and sounds) that call, return to and
// load each other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "package_builder.h"
#include "platform/headless/sha256.h"
#include "support/run_tool.h"

namespace fs = std::filesystem;
using namespace package_builder;
using nlohmann::json;

namespace {

class ExecTest : public ::testing::Test {
protected:
    // The process id keeps two test runs going at once apart, and the test name keeps apart the
    // tests of one process. Clearing the directory first removes files left under a reused process
    // id, so read_frame can't pick up a stale frame.bin.
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("commands_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The script is written byte for byte, so its CR LF line ends reach the tool unchanged. Extra
    // options must come before the script path, which is always the last argument.
    ToolResult exec_script(const std::string& script, const std::string& options = "") {
        write(dir / "script.txt", script);
        return run_qlstool("exec --json " + options + " " + (dir / "script.txt").string());
    }
    ToolResult exec_package(const std::string& name, const std::string& options = "") {
        return run_qlstool("exec --json " + options + " --package " + (dir / name).string());
    }
    // A missing frame.bin gives an empty vector instead of an error, so callers assert the size
    // before they index into the result.
    Bytes read_frame() {
        std::ifstream in(dir / "frame.bin", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Returns the first message with this caption, or nullptr if there is none. The pointer refers
    // into `j`, so the ToolResult that holds the report has to outlive it.
    static const json* message_with(const json& j, const std::string& caption) {
        for (const json& m : j["messages"])
            if (m["caption"] == caption) return &m;
        return nullptr;
    }

    fs::path dir;
};

TEST_F(ExecTest, DrawingViewAndPaletteCommandsReachTheReport) {
    // The box corners are given in reverse and still fill columns and rows 10 to 19, both ends
    // included. The second pset and psetw start left of the first pixel and on the last byte,
    // where a word would run past the end. Neither may change the frame. In the same way wsize and
    // wmove with view 9 or -1 must leave view 0 at its defaults.
    const std::string script =
        "box19,19,10,10,5\r\n"
        "m10,10,100,100,10,10\r\n"
        "pset0,0,7:psetw2,0,258:point@1,0,0:pointw@2,2,0\r\n"
        "zoom10,10,300,300,10,10,-20,20\r\n"
        "orm10,10,200,200,10,10,4\r\n"
        "pset-1,0,9:psetw639,599,9\r\n"
        "wsize1,2,3,4,5:wmove6,7,5:wsize9,9,9,9,9:wmove9,9,-1\r\n"
        "gmode3\r\n"
        "dpal1,10,20,30:dpal2,40,50,60,1:dpal256,1,1,1\r\n"
        "ptone128,64,16,31\r\n"
        "\\";
    const ToolResult r = exec_script(script, "--frame " + (dir / "frame.bin").string());
    ASSERT_EQ(r.status, 0) << r.out;
    const json& j = r.json;
    EXPECT_EQ(j["variables"][1], 7);
    EXPECT_EQ(j["variables"][2], 258);
    EXPECT_EQ(j["views"][5], json({6, 7, 3, 4, 1, 2}));
    EXPECT_EQ(j["views"][0], json({0, 0, 320, 200, 0, 0}));
    EXPECT_EQ(j["screen_mode"], 3);
    EXPECT_EQ(j["clear_request"], 2);
    EXPECT_EQ(j["palette_changed"], 3);
    // The fifth dpal operand picks the palette: entry 1, given without it, lands in the base
    // palette, while entry 2, given with 1, lands in the target palette and leaves its base entry
    // black.
    EXPECT_EQ(j["base_palette"][1], json({10, 20, 30}));
    EXPECT_EQ(j["target_palette"][2], json({40, 50, 60}));
    EXPECT_EQ(j["base_palette"][2], json({0, 0, 0}));
    // The last two ptone operands are an inclusive range of entries, so 16 to 31 is reported as
    // first 16 and count 31 - 16 + 1 = 16.
    EXPECT_EQ(j["tone"], json({{"first", 16}, {"count", 16}, {"blend", 64}, {"level", 128}}));

    const Bytes frame = read_frame();
    ASSERT_EQ(frame.size(), 384000u);
    EXPECT_EQ(j["frame_sha256"], sha256_hex(frame.data(), frame.size()));
    // The expected frame is built from zero and compared whole, so a stray write anywhere fails
    // the test, not just a wrong pixel in the drawn areas.
    Bytes expected(384000, 0);
    auto fill = [&](int x0, int y0, int w, int h, uint8_t v) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) expected[y * 640 + x] = v;
    };
    fill(10, 10, 10, 10, 5);
    fill(100, 100, 10, 10, 5);
    // Mirrored at twice the width: destination columns 281..300 read source
    // columns 19, 18, 18, ..., 10, 10, 9 (floor stepping), and column 9 is 0.
    fill(281, 300, 19, 20, 5);
    fill(200, 200, 10, 10, 0x50);  // 5 shifted left by 4
    expected[0] = 7;
    // psetw stores its word low byte first: 258 is 0x0102, so byte 2 holds 2 and byte 3 holds 1.
    expected[2] = 2;
    expected[3] = 1;
    EXPECT_TRUE(frame == expected);
}

TEST_F(ExecTest, PicturesAndPalettesOfAPackage) {
    // Pictures and palettes are numbered separately, so the second item of this section is still
    // palette 0. Its six bytes make two colours, and first entry 4 puts them at entries 4 and 5.
    // Picture 0 carries the parameter word 0x0102, which is 258.
    write(dir / "pics.nak",
          nak_section({{false, cg({0xF2, 0x05, 0x09}, 0x0102)}, {true, {1, 2, 3, 4, 5, 6}, 4}}));
    write(dir / "main.qls", package_text({"pics.nak"}, {},
                                         "pal0:pal0,1:d0,10,3:readpara1\r\n"
                                         "getpara@2,0:readpara3\r\n"
                                         "d1\r\n=@4,1\r\n\\"));
    const ToolResult r = exec_package("main.qls", "--frame " + (dir / "frame.bin").string());
    ASSERT_EQ(r.status, 0) << r.out;
    const json& j = r.json;
    EXPECT_EQ(j["base_palette"][4], json({1, 2, 3}));
    EXPECT_EQ(j["base_palette"][5], json({4, 5, 6}));
    EXPECT_EQ(j["target_palette"][5], json({4, 5, 6}));
    EXPECT_EQ(j["palette_changed"], 1);
    // After d0 readpara gives 2, equal to the low byte of the picture's 0x0102. Once getpara has
    // fetched the word, readpara gives the full 258.
    EXPECT_EQ(j["variables"][1], 2);
    EXPECT_EQ(j["variables"][2], 258);
    EXPECT_EQ(j["variables"][3], 258);
    EXPECT_EQ(j["variables"][4], 0);  // the missing picture stopped the run
    EXPECT_EQ(j["stopped"], true);
    const json* fatal = message_with(j, "致命的エラー");
    // The text names the picture twice, as number 1 counted from zero and as the second one
    // counted from one.
    ASSERT_NE(fatal, nullptr);
    EXPECT_EQ((*fatal)["text"],
              "1番目(2枚目)のＣＧは存在しないか、認識されてません\n\n"
              "もし存在を認識されてない場合は致命的なバグなので\n作者に知らせてください");
    const Bytes frame = read_frame();
    ASSERT_EQ(frame.size(), 384000u);
    // d0,10,3 puts the top left corner at column 10 of row 3, so the band's two pixel values 5 and
    // 9 land side by side at 3 * 640 + 10 and the byte after it.
    EXPECT_EQ(frame[3 * 640 + 10], 5);
    EXPECT_EQ(frame[3 * 640 + 11], 9);
}

TEST_F(ExecTest, MissingPaletteStopsTheRun) {
    const ToolResult r = exec_script("pal3\r\n=@1,1\r\n\\");
    // A fatal script error still leaves the tool's exit status at 0. The stop shows only in the
    // report, through `stopped`, the message and the assignment that never ran.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.json["stopped"], true);
    EXPECT_EQ(r.json["variables"][1], 0);
    const json* fatal = message_with(r.json, "致命的エラー");
    ASSERT_NE(fatal, nullptr);
    EXPECT_EQ((*fatal)["text"],
              "3番目(4枚目)のパレットは存在しないか、認識されてません\n\n"
              "もし存在を認識されてない場合は致命的なバグなので\n作者に知らせてください");
}

// Two sounds of 100 and 50 signed samples; stored with bit 7 inverted.
class SoundExecTest : public ExecTest {
protected:
    // The base set-up has to run first, because it creates the directory that sounds.pkn is
    // written to. The samples of `first` wrap past 255 (86 * 3 = 258 is stored as 2), and the two
    // lengths differ, so the report shows which sound was played.
    void SetUp() override {
        ExecTest::SetUp();
        for (int i = 0; i < 100; ++i) first.push_back(static_cast<uint8_t>(i * 3));
        for (int i = 0; i < 50; ++i) second.push_back(static_cast<uint8_t>(200 - i));
        write(dir / "sounds.pkn", pkn_section({first, second}));
    }
    static std::string stored_sha(Bytes samples) {
        for (uint8_t& b : samples) b ^= 0x80;
        return sha256_hex(samples.data(), samples.size());
    }
    ToolResult run_sounds(const std::string& script) {
        write(dir / "main.qls", package_text({"sounds.pkn"}, {}, script));
        return exec_package("main.qls");
    }
    Bytes first, second;
};

TEST_F(SoundExecTest, PlayLoopRateAndWait) {
    // pcm0 names no channel and plays on channel 1. The numbers 5, 64 and -1 have no sound, so
    // they add nothing to the report. The mask of pwt1 covers channel 1 alone. If it took in
    // channel 2 as well, the looping sound there would keep the wait from ending.
    const ToolResult r =
        run_sounds("pcm0\r\nrate8000:pcml1,2\r\npcm5:pcm64:pcm-1:pch0,3\r\npwt1\r\n\\");
    ASSERT_EQ(r.status, 0) << r.out;
    const json& sounds = r.json["sounds"];
    ASSERT_EQ(sounds.size(), 2u) << sounds.dump();
    EXPECT_EQ(sounds[0]["channel"], 1);
    EXPECT_EQ(sounds[0]["length"], 100);
    EXPECT_EQ(sounds[0]["rate"], 16540);
    EXPECT_EQ(sounds[0]["loop"], false);
    EXPECT_EQ(sounds[0]["sha256"], stored_sha(first));
    EXPECT_EQ(sounds[1]["channel"], 2);
    EXPECT_EQ(sounds[1]["length"], 50);
    EXPECT_EQ(sounds[1]["rate"], 8000);
    EXPECT_EQ(sounds[1]["loop"], true);
    EXPECT_EQ(sounds[1]["sha256"], stored_sha(second));
    // 100 bytes at 16540 per second play through tick 6; pwt waits until 7.
    EXPECT_EQ(r.json["clock_ms"], 7);
}

TEST_F(SoundExecTest, ChainStartsAtTheQueuePollAfterTheSoundEnds) {
    // t6 keeps the script running long enough for the chained sound to start. Channel 2 plays
    // nothing, so pch1,2 adds no third sound.
    const ToolResult r = run_sounds("pcm0,1:pch1,1:pch1,2\r\nt6\r\n\\");
    ASSERT_EQ(r.status, 0) << r.out;
    const json& sounds = r.json["sounds"];
    ASSERT_EQ(sounds.size(), 2u) << sounds.dump();
    EXPECT_EQ(sounds[1]["at_ms"], 55);
    EXPECT_EQ(sounds[1]["channel"], 1);
    EXPECT_EQ(sounds[1]["length"], 50);
}

TEST_F(SoundExecTest, StopEndsTheWait) {
    // The sound loops on channel 3, which is bit value 4 in the masks. pwt0 and pwt1 don't cover
    // it and pass at once, and pwt4 passes because pst4 has just stopped it. A clock still at 0
    // proves that none of the three waited.
    const ToolResult r = run_sounds("pcml0,3:pwt0:pwt1:pst4:pwt4:=@1,P\r\n\\");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.json["sounds"].size(), 1u);
    EXPECT_EQ(r.json["clock_ms"], 0);
    EXPECT_EQ(r.json["variables"][1], 0);
}

// main calls sub and, back again, loads next; variables carry over.
TEST_F(ExecTest, CallReturnAndLoadBetweenPackages) {
    const Bytes one_picture = nak_section({{false, cg({}, 7)}});
    write(dir / "a.nak", one_picture);
    write(dir / "b.nak", one_picture);
    write(dir / "main.qls",
          package_text({"a.nak"}, {"sub", "next"},
                       "=@1,5\r\nqlscall0\r\n+@1,1:=@5,F0\r\nqlsload1,7\r\n=@9,1\r\n\\"));
    // Inside a call both qlscall1 and qlsload1 are ignored. Had either run next from here, @3
    // would end above 2 or the return to main would be lost.
    write(dir / "sub.qls",
          package_text({"b.nak"}, {"sub", "next"},
                       "*@1,10:=@2,F0\r\nqlscall1:qlsload1\r\nqlsret\r\n\\", "1.31_"));
    write(dir / "next.qls", package_text({}, {}, "+@3,1:=@4,F0:qlsret\r\n+@3,1\r\n\\"));
    const ToolResult r = exec_package("main.qls");
    ASSERT_EQ(r.status, 0) << r.out;
    const json& v = r.json["variables"];
    EXPECT_EQ(v[1], 51);  // 5, times 10 in sub, plus 1 after the return
    EXPECT_EQ(v[2], 2);   // sub's picture follows main's
    EXPECT_EQ(v[5], 1);   // the return drops what sub added
    EXPECT_EQ(v[3], 2);   // qlsret outside a call is ignored
    EXPECT_EQ(v[4], 0);   // next was loaded fresh (m of 7 loads as m 0)
    EXPECT_EQ(v[9], 0);   // next replaced main's script
    EXPECT_EQ(r.json["load_mode"], 1);
    EXPECT_EQ(r.json["stopped"], true);
}

// qlsload n,m loads in mode m + 1: 1 clears the sections, 2 loads over the
// base mark, 3 appends; any other m loads as m = 0 does.
TEST_F(ExecTest, LoadModesFollowTheSecondOperand) {
    const Bytes one_picture = nak_section({{false, cg({}, 0)}});
    write(dir / "a.nak", one_picture);
    write(dir / "b.nak", one_picture);
    write(dir / "next.qls", package_text({"b.nak"}, {}, "=@1,F0\r\n\\"));
    struct {
        int m, load_mode, pictures;
    } cases[] = {{0, 1, 1}, {1, 2, 1}, {2, 3, 2}, {-1, 1, 1}, {3, 1, 1}, {100, 1, 1}};
    // Only main.qls is rewritten for each case. next stores its picture count in @1: 1 when its
    // own picture took the place of main's, 2 when it was appended.
    for (const auto& c : cases) {
        write(dir / "main.qls",
              package_text({"a.nak"}, {"next"}, "qlsload0," + std::to_string(c.m) + "\r\n\\"));
        const ToolResult r = exec_package("main.qls");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.json["load_mode"], c.load_mode) << "m " << c.m;
        EXPECT_EQ(r.json["variables"][1], c.pictures) << "m " << c.m;
    }
}

TEST_F(ExecTest, BadPackageEntriesAreIgnoredAndAFailedLoadStops) {
    // There is one name, so 16, -1, 5 and 3 all point at no entry, and the script goes on to set
    // @1. Entry 0 exists but its file doesn't, which stops the run before @2 is set.
    write(dir / "main.qls", package_text({}, {"gone"},
                                         "qlscall16:qlscall-1:qlscall5:qlsload3\r\n=@1,1\r\n"
                                         "qlscall0\r\n=@2,1\r\n\\"));
    const ToolResult r = exec_package("main.qls");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.json["variables"][1], 1);
    EXPECT_EQ(r.json["variables"][2], 0);
    EXPECT_EQ(r.json["stopped"], true);
    // qlsload reports modes 1 to 3, so 4 shows that the failed load came from qlscall.
    EXPECT_EQ(r.json["load_mode"], 4);
    const json* error = message_with(r.json, "Error");
    ASSERT_NE(error, nullptr);
    EXPECT_NE((*error)["text"].get<std::string>().find("Cannot open input file ("),
              std::string::npos);
}

}  // namespace
