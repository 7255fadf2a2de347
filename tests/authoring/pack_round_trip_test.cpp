// qlstool pack, inspect and unpack on a package made from PNG, WAV and
// script files: the package loads, and unpacking then packing again gives
// the same pictures, palettes, sounds, names and script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "authoring/package_reader.h"
#include "authoring/png_io.h"
#include "authoring/wav.h"
#include "support/run_tool.h"
#include "support/run_tool_streams.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Binary mode keeps the line ends exactly as given, which the script tests depend on. The stream
// is a temporary, so the file is flushed and closed when the statement ends, before a tool run
// reads it.
void write_text(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

void write_bytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// Makes a test picture whose pixels follow from their position alone, so repeated calls give equal
// images. `colours` must be at least 1, as pixel values are taken modulo it; a negative
// `transparent` leaves no clear entry.
IndexedImage image(uint32_t w, uint32_t h, int colours, int transparent, bool bands = false) {
    IndexedImage img;
    img.width = w;
    img.height = h;
    img.colours = colours;
    // The multiplier is odd, so no two entries share a colour even at 256 colours; a shifted or
    // swapped palette therefore shows up. Values wrap at a byte: i = 16 gives 592, stored as 80.
    for (int i = 0; i < colours * 3; ++i) img.palette[i] = static_cast<uint8_t>(i * 37);
    if (transparent >= 0) img.alpha[transparent] = 0;
    for (uint32_t i = 0; i < w * h; ++i) {
        // With bands, blocks 64 pixels wide and 4 rows high share a value: at 640 by 120 the sums
        // run from 0 to 29 + 9 = 38. Without them neighbouring pixels differ: at width 9 and 16
        // colours, pixel 5 gives 35, so index 3, which is the hole in hero.png.
        uint32_t v = bands ? i / w / 4 + i % w / 64 : i * 7 + i / w;
        img.pixels.push_back(static_cast<uint8_t>(v % colours));
    }
    return img;
}

// A 16-bit stereo WAV at 22050 Hz.
std::vector<uint8_t> stereo_wav(int frames) {
    std::vector<uint8_t> data;
    for (int i = 0; i < frames; ++i) {
        // The left channel is a square wave that starts at -20000 and flips every 20 frames; the
        // right one is a ramp. At 301 frames the ramp ends at 15000; beyond 655 frames it would no
        // longer fit 16 bits.
        int16_t l = static_cast<int16_t>(20000 * ((i / 20) % 2 ? 1 : -1));
        int16_t r = static_cast<int16_t>(i * 50);
        for (int16_t v : {l, r}) {
            // Low byte first, as WAV requires: -20000 is 0xB1E0 and is stored as E0 B1.
            data.push_back(v & 0xFF);
            data.push_back((v >> 8) & 0xFF);
        }
    }
    // The rate 0x5622 is 22050, and the byte rate 0x15888 is 88200, four bytes for each frame.
    // These fields must change together. The RIFF size stays 0, so the length of the data is given
    // by the data chunk alone.
    std::vector<uint8_t> out = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                                't',  ' ',  16,  0,   0, 0, 1,  0, 2,   0,   0x22, 0x56, 0,   0,
                                0x88, 0x58, 1,   0,   4, 0, 16, 0, 'd', 'a', 't',  'a'};
    // The data size counts bytes, not frames: 301 frames give 1204, written as B4 04 00 00.
    uint32_t n = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out.push_back((n >> (8 * i)) & 0xFF);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

class PackRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and the layout name keep parallel runs and the two layouts apart.
        // Removing the directory first clears what an earlier process with the same id may have
        // left.
        dir = fs::temp_directory_path() / ("tavro_pack_" + std::to_string(getpid()) + GetParam());
        fs::remove_all(dir);
        fs::create_directories(dir / "src");
        write_indexed_png((dir / "src/hero.png").string(), image(9, 5, 16, 3));
        write_indexed_png((dir / "src/back.png").string(), image(640, 120, 256, -1, true));
        // Two colours of three bytes each; loaded with first 254 they take entries 254 and 255.
        write_bytes(dir / "src/grey.pal", {10, 10, 10, 20, 20, 20});
        write_bytes(dir / "src/tone.wav", stereo_wav(301));
        write_text(dir / "src/main.txt", ";title=往復,1\n=@1,5\n\\\n");
        // The JSON library turns a braced list into an object when each item is a pair that starts
        // with a string, and into an array otherwise, so the brace depth matters here. The order
        // matters too: the output names checked later contain the positions of sections and
        // records.
        json manifest = {
            {"layout", GetParam()},
            {"version", "1.2"},
            {"sections",
             {{{"name", "gfx.nak"},
               {"nak",
                {{{"palette_png", "hero.png"}, {"first", 0}},
                 {{"picture", "hero.png"}, {"param", 513}},
                 {{"palette", "grey.pal"}, {"first", 254}},
                 {{"picture", "back.png"}, {"type", 2}}}}},
              {{"directive", "pcm"}, {"number", 4}, {"condition", "=x"}},
              {{"name", "音.pkn"},
               {"condition", "|q"},
               {"pkn",
                {{{"wav", "tone.wav"}}, {{"wav", "tone.wav"}, {"adpcm", true}, {"rate", 11025}}}}},
              {{"line", "\\note"}}}},
            {"names", {"次.qls", "other"}},
            {"script", "main.txt"}};
        write_text(dir / "src/manifest.json", manifest.dump(2));
    }
    void TearDown() override { fs::remove_all(dir); }
    // Single quotes keep the path one argument in the command string passed to the tool.
    std::string p(const std::string& rel) const { return "'" + (dir / rel).string() + "'"; }
};

TEST_P(PackRoundTrip, PacksLoadsUnpacksAndPacksAgain) {
    // The directory has to exist beforehand, because pack refuses an output path whose directory
    // is missing.
    fs::create_directories(dir / "one");
    ToolResult pack = run_qlstool("pack " + p("src/manifest.json") + " --out " + p("one/game.qls"));
    ASSERT_EQ(pack.status, 0) << pack.out;
    ToolResult first = run_qlstool("inspect --json " + p("one/game.qls"));
    ASSERT_EQ(first.status, 0) << first.out;
    json a = json::parse(first.out);
    // Both palette sources count, the one taken from hero.png and the .pal file; the one WAV, used
    // twice, counts as two sounds.
    EXPECT_EQ(a["counters"]["pictures"], 2);
    EXPECT_EQ(a["counters"]["palettes"], 2);
    EXPECT_EQ(a["counters"]["sounds"], 2);
    EXPECT_EQ(a["names"], json({"次.qls", "other"}));
    EXPECT_EQ(a["title"], "TAVRO 往復(1)");
    EXPECT_EQ(a["version"], 12000);
    // One for each stereo frame of the source, not one for each channel's sample (602) or byte
    // (1204).
    EXPECT_EQ(a["sounds"][0]["length"], 301);
    EXPECT_EQ(a["sounds"][1]["length"], 152);  // 151 samples at 11025 Hz, coded two per byte

    ToolResult unpack = run_qlstool("unpack --json " + p("one/game.qls") + " --out " + p("un"));
    ASSERT_EQ(unpack.status, 0) << unpack.out;
    // The first number is the section's position, the second the record's within it. The pcm
    // directive takes position 1, so the sounds are under 002; palettes and pictures share one
    // count within gfx.nak.
    for (const char* f : {"manifest.json", "script.cp932.txt", "script.utf8.txt", "pic-000-01.png",
                          "pic-000-03.png", "pal-000-00.pal", "snd-002-00.wav", "snd-002-01.wav"}) {
        EXPECT_TRUE(fs::exists(dir / "un" / f)) << f;
    }
    // The picture's PNG carries the package's palette 0, its hole stays clear.
    IndexedImage hero = read_indexed_png((dir / "un/pic-000-01.png").string());
    IndexedImage source = read_indexed_png((dir / "src/hero.png").string());
    EXPECT_EQ(hero.width, 9u);
    EXPECT_EQ(hero.height, 5u);
    // Hole pixels are compared by transparency alone, so unpack is free to give them another
    // index. The others must keep their index, since the palette is matched by position.
    for (uint32_t i = 0; i < hero.pixels.size(); ++i) {
        bool hole = source.pixels[i] == 3;
        EXPECT_EQ(hero.alpha[hero.pixels[i]] == 0, hole) << i;
        if (!hole) {
            EXPECT_EQ(hero.pixels[i], source.pixels[i]) << i;
        }
    }
    // The green byte of entry 5, which image() set to 80.
    EXPECT_EQ(hero.palette[3 * 5 + 1], source.palette[3 * 5 + 1]);
    std::ifstream utf8(dir / "un/script.utf8.txt");
    std::string script((std::istreambuf_iterator<char>(utf8)), std::istreambuf_iterator<char>());
    // The source had bare LF line ends; they come back as CRLF.
    EXPECT_EQ(script, ";title=往復,1\r\n=@1,5\r\n\\\r\n");

    // A separate directory, because the plain layout writes its sections as files beside the
    // package and a second pack there would replace those of the first.
    fs::create_directories(dir / "two");
    ToolResult repack =
        run_qlstool("pack " + p("un/manifest.json") + " --out " + p("two/game.qls"));
    ASSERT_EQ(repack.status, 0) << repack.out;
    ToolResult second = run_qlstool("inspect --json " + p("two/game.qls"));
    ASSERT_EQ(second.status, 0) << second.out;
    json b = json::parse(second.out);
    for (const char* field : {"counters", "pictures", "palettes", "sounds", "buffer_sha256",
                              "names", "words", "version", "title"}) {
        EXPECT_EQ(a[field], b[field]) << field;
    }
    // Reading both packages directly also compares what the fields above may not show: the header,
    // each line's condition and text, and the section bytes.
    PackageImage x = read_package_file((dir / "one/game.qls").string());
    PackageImage y = read_package_file((dir / "two/game.qls").string());
    EXPECT_EQ(x.header, y.header);
    EXPECT_EQ(x.names, y.names);
    EXPECT_EQ(x.script, y.script);
    // This must stop the test on a mismatch, as the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ(x.lines.size(), y.lines.size());
    for (size_t i = 0; i < x.lines.size(); ++i) {
        EXPECT_EQ(x.lines[i].condition, y.lines[i].condition) << i;
        EXPECT_EQ(x.lines[i].text, y.lines[i].text) << i;
        EXPECT_EQ(x.lines[i].section, y.lines[i].section) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PackRoundTrip, ::testing::Values("qls", "plain"));

// The script is compiled as the player would: a syntax error refuses the
// package at the script's line and column (as the author wrote it, UTF-8),
// a warning is shown, and -Werror makes it refuse.
TEST(Pack, ChecksTheScript) {
    fs::path dir = fs::temp_directory_path() / ("tavro_pack_script_" + std::to_string(getpid()));
    fs::create_directories(dir / "src");
    write_text(dir / "src/m.json", R"({"script": "main.txt"})");
    const std::string pack =
        "pack '" + (dir / "src/m.json").string() + "' --out '" + (dir / "p.qls").string() + "'";
    const std::string script = (dir / "src/main.txt").string();

    write_text(dir / "src/main.txt", "t1\n; title=あ\r  pal 1\n\\\n");
    ToolStreams bad = run_qlstool_streams(pack);
    EXPECT_EQ(bad.status, 1);
    const std::string error = script +
                              ":2:16: error: a blank after `pal`: operands follow the keyword "
                              "directly, as in `pal1`";
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err,
              error + "\n; title=あ   pal 1\n                ^\n");  // あ is two columns wide
    // With --json the same message moves to standard output, without the source excerpt, and
    // standard error stays empty.
    ToolStreams bad_json = run_qlstool_streams(pack + " --json");
    EXPECT_EQ(bad_json.status, 1);
    EXPECT_EQ(json::parse(bad_json.out)["error"], error);
    EXPECT_EQ(bad_json.err, "");
    EXPECT_FALSE(fs::exists(dir / "p.qls"));

    // The jump has no matching label, which is a warning at the operand in column 4; the package
    // is still written.
    write_text(dir / "src/main.txt", "jmp9\n\\\n");
    ToolStreams warned = run_qlstool_streams(pack);
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.err.find(script + ":1:4: warning: no `#9` defines label 9"), std::string::npos)
        << warned.err;
    // The package from the warned run must go first, or the last check could not tell whether the
    // strict run wrote one.
    fs::remove(dir / "p.qls");
    ToolStreams strict = run_qlstool_streams(pack + " -Werror --json");
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(json::parse(strict.out)["error"].get<std::string>().find(":1:4: error: "),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "p.qls"));
    fs::remove_all(dir);
}

// unpack --palette N needs palette N; without --palette a package that has
// no palette 0 gives its pictures a grey ramp and says so.
TEST(Unpack, ThePicturesPaletteMustExist) {
    fs::path dir = fs::temp_directory_path() / ("tavro_unpack_pal_" + std::to_string(getpid()));
    fs::create_directories(dir);
    write_indexed_png((dir / "hero.png").string(), image(9, 5, 16, -1));
    write_text(dir / "main.txt", "\\\n");
    write_text(dir / "m.json", R"({"script": "main.txt", "sections": [{"name": "g.nak", "nak": [
        {"picture": "hero.png"}]}]})");
    const std::string qls = "'" + (dir / "p.qls").string() + "'";
    ASSERT_EQ(run_qlstool("pack '" + (dir / "m.json").string() + "' --out " + qls).status, 0);

    // Palette 0 is asked for by number here, so its absence is an error; the run below leaves the
    // choice to unpack and gets a warning instead.
    ToolResult asked =
        run_qlstool("unpack --json " + qls + " --out '" + (dir / "a").string() + "' --palette 0");
    EXPECT_EQ(asked.status, 1);
    EXPECT_NE(asked.json["error"].get<std::string>().find("the package has no palette 0"),
              std::string::npos)
        << asked.out;
    EXPECT_FALSE(fs::exists(dir / "a/manifest.json"));

    ToolResult plain =
        run_qlstool("unpack --json " + qls + " --out '" + (dir / "b").string() + "'");
    ASSERT_EQ(plain.status, 0) << plain.out;
    EXPECT_EQ(plain.json["warnings"],
              json::array({"the package has no palette 0: the pictures' PNGs show a grey ramp"}));
    const IndexedImage hero = read_indexed_png((dir / "b/pic-000-00.png").string());
    // In the ramp, entry n has the value n in its channels; red and blue of entry 7 are sampled.
    EXPECT_EQ(hero.palette[3 * 7], 7);
    EXPECT_EQ(hero.palette[3 * 7 + 2], 7);
    fs::remove_all(dir);
}

TEST(Pack, RefusesBadManifests) {
    fs::path dir = fs::temp_directory_path() / ("tavro_pack_bad_" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* manifest;
        const char* reason;  // part of the error text
    };
    // Several cases name m.json itself as script, sound or picture: it exists, so the refusal
    // comes from its content or from another field. In the last case the parser takes the n for
    // the start of `null` and fails at the o, hence column 2.
    const Case cases[] = {
        {R"({"sections": []})", "script"},
        {R"({"script": "none.txt"})", "cannot read"},
        {R"({"script": "m.json", "layout": "zip"})", "layout"},
        {R"({"script": "m.json", "sections": [{"name": "x.nak"}]})", "no content"},
        {R"({"script": "m.json", "sections": [{"directive": "cg"}]})", "number"},
        {R"({"script": "m.json", "sections": [{"name": "s.pkn", "pkn": [{"wav": "m.json"}]}]})",
         "RIFF"},
        {R"({"script": "m.json", "sections": [{"name": "p.nak", "nak": [{"picture": "m.json"}]}]})",
         "m.json"},
        {"not json", "is not JSON: line 1, column 2: invalid literal"},
    };
    for (const Case& c : cases) {
        write_text(dir / "m.json", c.manifest);
        ToolResult r = run_qlstool("pack --json '" + (dir / "m.json").string() + "' --out '" +
                                   (dir / "o.qls").string() + "'");
        EXPECT_EQ(r.status, 1) << c.manifest;
        // Parsing without exceptions turns bad output into a value that is not an object, so the
        // next check reports the manifest concerned instead of the test ending in a throw.
        json j = json::parse(r.out, nullptr, false);
        ASSERT_TRUE(j.is_object()) << c.manifest;
        EXPECT_EQ(j["ok"], false);
        EXPECT_NE(j["error"].get<std::string>().find(c.reason), std::string::npos)
            << c.manifest << ": " << j["error"];
    }
    fs::remove_all(dir);
}

}  // namespace
