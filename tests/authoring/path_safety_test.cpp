// pack never writes outside the package's directory; unpack never writes
// outside --out, never through a link there, and takes back its output when
// it fails; neither reads a file that the package or manifest names outside
// its own directory; long section lines and huge sections are no trouble.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "authoring/package_writer.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class PathSafety : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories(dir / "work/out");
        write("work/s.txt", "tc\\\n");
        write("secret", "do not read");
    }
    std::string p(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
    // Every entry below `sub`, as relative paths.
    std::vector<std::string> entries(const std::string& sub) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir / sub))
            out.push_back(e.path().lexically_relative(dir / sub).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    ToolResult pack(const json& manifest, const std::string& extra = "") {
        write("work/m.json", manifest.dump());
        return run_qlstool("pack " + extra + p("work/m.json") + " --out " + p("work/out/game.qls"));
    }
};

TEST_F(PathSafety, PackWritesOnlyBelowThePackagesDirectory) {
    const json nak = json::array();
    struct Case {
        std::string name;
        const char* error;  // "" when the section is written
    } cases[] = {
        {"../../escaped.nak",
         "sections[0].name: the section file ../../escaped.nak would be outside"},
        {"sub\\..\\..\\escaped.nak", "would be outside the package's directory"},
        {(dir / "escaped.nak").string(), "would be outside the package's directory"},
        {"game.qls", "section game.qls would overwrite the package"},
        {"./game.qls", "section ./game.qls would overwrite the package"},
        {"sub\\inner/a.nak", ""},
    };
    for (const Case& c : cases) {
        // (A condition, so that a name may begin with '.'.)
        ToolResult r = pack({{"layout", "plain"},
                             {"sections", {{{"name", c.name}, {"nak", nak}, {"condition", "|z"}}}},
                             {"script", "s.txt"}});
        if (*c.error == 0) {
            EXPECT_EQ(r.status, 0) << c.name << r.err;
        } else {
            EXPECT_EQ(r.status, 1) << c.name;
            EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << "\n" << r.err;
        }
    }
    EXPECT_EQ(entries("work/out"),
              (std::vector<std::string>{"game.qls", "sub", "sub/inner", "sub/inner/a.nak"}));
    EXPECT_EQ(entries(""),
              (std::vector<std::string>{"secret", "work", "work/m.json", "work/out",
                                        "work/out/game.qls", "work/out/sub", "work/out/sub/inner",
                                        "work/out/sub/inner/a.nak", "work/s.txt"}));
    ToolResult inspect = run_qlstool("inspect " + p("work/out/game.qls"));
    EXPECT_EQ(inspect.status, 0) << inspect.err;
    // A missing directory for the package is not made.
    write("work/m.json", json({{"script", "s.txt"}}).dump());
    ToolResult r = run_qlstool("pack " + p("work/m.json") + " --out " + p("work/none/game.qls"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("does not exist (pack does not create it)"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "work/none"));
}

TEST_F(PathSafety, PackReadsOnlyInsideTheManifestsDirectory) {
    write("work/outside.nak", std::string());
    for (const std::string& name : {std::string("../secret"), (dir / "secret").string()}) {
        ToolResult r =
            pack({{"sections", {{{"name", "a.nak"}, {"file", name}}}}, {"script", "s.txt"}});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find("is outside the manifest's directory (--allow-outside permits it)"),
                  std::string::npos)
            << r.err;
        // With --allow-outside the file is read (and refused for what it holds).
        r = pack({{"sections", {{{"name", "a.nak"}, {"file", name}}}}, {"script", "s.txt"}},
                 "--allow-outside ");
        EXPECT_NE(r.err.find("is not a well-formed NAK or PKN section"), std::string::npos)
            << r.err;
    }
}

// A plain package whose section lines climb out of its directory, or name
// an absolute path: the file there is not read by inspect, exec or unpack.
TEST_F(PathSafety, SectionNamesOfAPackageStayInItsDirectory) {
    PackageImage image;
    image.qls = false;
    image.script = "tc\\\r\n";
    NakRecord palette;
    palette.kind = NakRecord::PALETTE;
    palette.data = {1, 2, 3};
    write("outer.nak", build_nak_section({palette}));
    write("work/pkg/inner/ok.nak", build_nak_section({palette}));
    image.lines = {{"", "inner\\ok.nak", std::nullopt}};
    write("work/pkg/good.qls", build_package(image));
    // (A line that begins with '.' is a dot line: the first name has a
    // condition before it that holds.)
    for (const std::string& name :
         {std::string("..\\..\\outer.nak"), std::string("inner/../../../outer.nak"),
          (dir / "outer.nak").string()}) {
        image.lines = {{name[0] == '.' ? "|z" : "", name, std::nullopt}};
        write("work/pkg/bad.qls", build_package(image));
        ToolResult r = run_qlstool("inspect " + p("work/pkg/bad.qls"));
        EXPECT_EQ(r.status, 1) << name;
        // The line names the package, then the loader's message for the section.
        EXPECT_EQ(r.err, "qlstool inspect: " + path("work/pkg/bad.qls") +
                             ": Cannot open input file(" + name + ")\n");
        r = run_qlstool("exec --package " + p("work/pkg/bad.qls"));
        EXPECT_EQ(r.status, 1) << name;
        r = run_qlstool("unpack --json " + p("work/pkg/bad.qls") + " --out " + p("u"));
        EXPECT_EQ(r.status, 0) << name << r.out;
        EXPECT_EQ(r.json["palettes"], 0);
        EXPECT_EQ(r.json["warnings"], json::array({"section " + name + " not found"}));
        fs::remove_all(dir / "u");
    }
    ToolResult ok = run_qlstool("inspect --json " + p("work/pkg/good.qls"));
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_EQ(ok.json["counters"]["palettes"], 1);
}

TEST_F(PathSafety, UnpackWritesOnlyNewFilesInItsDirectory) {
    write("work/m.json", json({{"script", "s.txt"}}).dump());
    ASSERT_EQ(run_qlstool("pack " + p("work/m.json") + " --out " + p("work/out/game.qls")).status,
              0);
    // A directory with other files in it is refused, and left as it was.
    write("u/keep.txt", "kept");
    fs::create_symlink(dir / "secret", dir / "u/manifest.json");
    ToolResult r = run_qlstool("unpack " + p("work/out/game.qls") + " --out " + p("u"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is not empty"), std::string::npos) << r.err;
    EXPECT_EQ(entries("u"), (std::vector<std::string>{"keep.txt", "manifest.json"}));
    // --force writes into it, replacing the link, not what it points to.
    r = run_qlstool("unpack --force " + p("work/out/game.qls") + " --out " + p("u"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("secret"), "do not read");
    EXPECT_FALSE(fs::is_symlink(dir / "u/manifest.json"));
    EXPECT_NE(read("u/manifest.json").find("\"script\""), std::string::npos);
    // A run that fails part way takes back what it wrote: here the last
    // file cannot replace a directory of its name.
    write("v/keep.txt", "kept");
    fs::create_directories(dir / "v/manifest.json");
    r = run_qlstool("unpack --force " + p("work/out/game.qls") + " --out " + p("v"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write manifest"), std::string::npos) << r.err;
    EXPECT_EQ(entries("v"), (std::vector<std::string>{"keep.txt", "manifest.json"}));
}

TEST_F(PathSafety, UnpackCopesWithLongLinesHugeSectionsAndManyItems) {
    // A directive and a section line of 30,000 characters each.
    std::string text = "QLORN 1.31\r\n.\r\n\\cg" + std::string(30000, '9') + "\r\n" +
                       std::string(30000, 'x') + "\r\n.\r\n.\r\ntc\\\r\n";
    write("long.qls", text);
    ToolResult r = run_qlstool("unpack --json " + p("long.qls") + " --out " + p("u1"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.json["warnings"].size(), 1u);
    // 65 sounds and 257 palettes: unpack stops at the player's limits.
    std::vector<PknRecord> sounds(65, PknRecord{0, {1, 2}});
    NakRecord palette;
    palette.kind = NakRecord::PALETTE;
    palette.data = {1, 2, 3};
    PackageImage image;
    image.lines = {{"", "s.pkn", build_pkn_section(sounds)},
                   {"", "p.nak", build_nak_section(std::vector<NakRecord>(257, palette))}};
    image.script = "tc\\\r\n";
    write("many.qls", build_package(image));
    r = run_qlstool("unpack --json " + p("many.qls") + " --out " + p("u2"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.json["sounds"], 64);
    EXPECT_EQ(r.json["palettes"], 256);
    EXPECT_EQ(r.json["warnings"],
              json::array({"stopped at 256 palettes, the most the player holds; 1 more left out",
                           "stopped at 64 sounds, the most the player holds; 1 more left out"}));
    // A 300 MiB section record (a sparse file): named in a warning, never read.
    image.lines = {{"", "big.nak", Bytes{}}};
    Bytes package = build_package(image);
    const uint32_t big = 300u << 20;
    size_t at = package.size() - 4;
    for (int i = 0; i < 4; ++i) package[at + i] = static_cast<uint8_t>(big >> (8 * i));
    write("big.qls", package);
    fs::resize_file(dir / "big.qls", package.size() + big);
    r = run_qlstool("unpack --json " + p("big.qls") + " --out " + p("u3"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.json["warnings"],
              json::array({"section big.nak has 314572800 bytes, more than the 268435456 the "
                           "player's section buffer holds"}));
}

}  // namespace
