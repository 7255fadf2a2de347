// Every qlstool command on bad inputs: a directory, a missing file, an empty
// or truncated one, a file of the wrong type, an output that cannot be
// written. Each ends with exit 1 and one line on stderr naming the command,
// the file and the reason (or with --json, that reason in the JSON's
// "error"); a wrong command line ends with exit 2 and one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "authoring/cg_encode.h"
#include "authoring/png_io.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Fills a temporary directory with small inputs, some valid and some broken in one known way, so
// that a test can pair a command with a file by name. The valid ones matter as much: they let a
// command get past its first input and fail on the argument under test.
class BadInput : public TempDirTest {
protected:
    void SetUp() override {
        // The base class goes first, since the lines below create their files under dir.
        TempDirTest::SetUp();
        fs::create_directories(dir / "dir");
        IndexedImage img;
        img.width = 4;
        img.height = 2;
        img.colours = 2;
        img.pixels = {0, 1, 1, 0, 1, 0, 0, 1};
        std::vector<uint8_t> png = encode_indexed_png(img);
        write("pic.png", png);
        // The first half of a real PNG: it starts as a PNG should, so it is refused for what is
        // lacking later on, unlike the empty file.
        write("cut.png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
        write("s.cg", cg_encode(img, 0));
        // 768 bytes are 256 entries of 3, the right size for a palette. The same file is a wrong
        // frame buffer, which needs 640 x 600 = 384000 bytes.
        write("pal", std::vector<uint8_t>(768, 9));
        write("empty", std::vector<uint8_t>{});
        write("empty.qls", std::vector<uint8_t>{});
        write("script.txt", "tc\\\n");
        // The loop is opened and neither closed nor followed by an end statement, so the compiler
        // runs into the end of the text.
        write("truncated.txt", "[tc\n");
        write("array.json", "[1, 2]");
        write("cut.json", "{\"script\": \"scr");
        // The length 15 is given because the bytes contain zeros; without it the string would end
        // at the first one, after 3 bytes. Adjust it whenever the literal changes.
        write("cut.qls", std::string("QLS\0\0\0\0\0\xff\x00QLORN", 15));
        // A package that unpack can read, so that its refusals below come from the output
        // directory alone.
        write("game.qls", "QLORN 1.31\r\n.\r\n.\r\n.\r\ntc\\\r\n");
        // Makes full a directory that already holds a file, which unpack must not write into.
        write("full/x", "x");
    }
    std::string p(const std::string& name) const { return path(name); }
};

// True when the first newline is also the last character: "a\n" passes, while "a" and "a\nb\n"
// fail. The test for empty text is needed because size() - 1 would wrap round to npos, the very
// value find() returns when there is no newline.
bool one_line(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST_F(BadInput, EachCommandRefusesInOneLine) {
    // The parent directory nowhere is never created, so opening no_dir for writing fails even
    // though the directory above it is writable.
    const std::string D = p("dir"), M = p("missing"), E = p("empty"), no_dir = p("nowhere/out");
    // message is compared as a prefix, so a row may stop before the part that is not pinned down,
    // as the one for cut.png does after the file name. Package names without an extension are
    // expected back with .qls added. /dev/zero stands for a file that exists but never ends, which
    // must be refused before it is read.
    struct Case {
        std::string command;  // the command's name
        std::string args;     // after it
        std::string message;  // what the line says after "qlstool COMMAND: "
    } cases[] = {
        {"compile", D, "cannot read script " + D + ": is a directory"},
        {"compile", M, "cannot read script " + M + ": no such file or directory"},
        {"compile", "/dev/zero", "cannot read script /dev/zero: not a regular file"},
        {"exec", D, "cannot read script " + D + ": is a directory"},
        {"exec", "--package " + D, "Cannot open input file (" + D + ".qls)"},
        {"exec", "--package " + p("empty.qls"),
         p("empty.qls") + ": 再生できるファイルではありません."},
        {"exec", "--frame " + no_dir + " " + p("script.txt"),
         "cannot write frame buffer " + no_dir + ": no such file or directory"},
        {"inspect", M, "Cannot open input file (" + M + ".qls)"},
        {"inspect", p("cut.qls"), p("cut.qls") + ": 再生できるファイルではありません."},
        {"inspect", p("pic.png"), p("pic.png") + ": 再生できるファイルではありません."},
        {"cg-decode", "--at 0,0 --out " + p("o") + " " + D,
         "cannot read CG stream " + D + ": is a directory"},
        {"cg-decode", "--at 0,0 --out " + p("o") + " --background " + D + " " + p("s.cg"),
         "cannot read frame buffer " + D + ": is a directory"},
        {"cg-decode", "--at 0,0 --out " + p("o") + " --background " + p("pal") + " " + p("s.cg"),
         "background " + p("pal") + " has 768 bytes; a frame buffer has 384000"},
        {"cg-decode", "--at 0,0 --out " + no_dir + " " + p("s.cg"),
         "cannot write frame buffer " + no_dir + ": no such file or directory"},
        {"cg-param", D, "cannot read CG stream " + D + ": is a directory"},
        {"cg-param", "/dev/zero", "cannot read CG stream /dev/zero: not a regular file"},
        {"cg-encode", D + " --out " + p("o"), "cannot read PNG file " + D + ": is a directory"},
        {"cg-encode", E + " --out " + p("o"), E + ": not a PNG file"},
        {"cg-encode", p("cut.png") + " --out " + p("o"), p("cut.png") + ": "},
        {"cg-encode", p("s.cg") + " --out " + p("o"), p("s.cg") + ": not a PNG file"},
        {"cg-encode", p("pic.png") + " --out " + no_dir, "cannot write CG stream " + no_dir},
        {"cg-show", D + " --palette " + p("pal") + " --out " + p("o.png"),
         "cannot read CG stream " + D},
        {"cg-show", p("s.cg") + " --palette " + D + " --out " + p("o.png"),
         "cannot read palette " + D + ": is a directory"},
        {"cg-show", p("s.cg") + " --palette " + E + " --out " + p("o.png"),
         "palette " + E + " has 0 bytes; a palette file has 768"},
        {"cg-show", p("s.cg") + " --palette " + p("pal") + " --out " + no_dir,
         "cannot write PNG file " + no_dir},
        {"pack", D + " --out " + p("o.qls"), "cannot read manifest " + D + ": is a directory"},
        {"pack", M + " --out " + p("o.qls"),
         "cannot read manifest " + M + ": no such file or directory"},
        {"pack", E + " --out " + p("o.qls"),
         "manifest " + E + " is not JSON: line 1, column 1: unexpected end of input"},
        {"pack", p("cut.json") + " --out " + p("o.qls"),
         "manifest " + p("cut.json") + " is not JSON"},
        {"pack", p("array.json") + " --out " + p("o.qls"),
         p("array.json") + ": the manifest must be a JSON object"},
        {"unpack", D + " --out " + p("u"), "cannot read package " + D + ": is a directory"},
        {"unpack", M + " --out " + p("u"),
         "cannot read package " + M + ": no such file or directory"},
        {"unpack", E + " --out " + p("u"), E + ": no QLORN header"},
        {"unpack", p("cut.qls") + " --out " + p("u"),
         p("cut.qls") + ": text part runs past the file"},
        {"unpack", p("pic.png") + " --out " + p("u"), p("pic.png") + ": no QLORN header"},
        {"unpack", "/dev/zero --out " + p("u"),
         "cannot read package /dev/zero: not a regular file"},
        {"unpack", p("game.qls") + " --out " + p("empty"),
         "cannot write into " + E + ": not a directory"},
        {"unpack", p("game.qls") + " --out " + p("full"), p("full") + " is not empty"},
    };
    for (const Case& c : cases) {
        ToolResult r = run_qlstool(c.command + " " + c.args);
        const std::string what = c.command + " " + c.args;
        EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_TRUE(one_line(r.err)) << what << "\n" << r.err;
        // rfind with position 0 can match at the start only, so this is a "starts with" test that
        // does not search the rest of the text.
        EXPECT_EQ(r.err.rfind("qlstool " + c.command + ": " + c.message, 0), 0u) << what << "\n"
                                                                                 << r.err;
        // With --json: the same reason as "error", nothing on stderr.
        ToolResult j = run_qlstool(c.command + " --json " + c.args);
        EXPECT_EQ(j.status, 1) << what;
        EXPECT_EQ(j.err, "") << what;
        // An ASSERT, because the lookups by key below need an object; a failure ends the whole
        // test, not just this row.
        ASSERT_TRUE(j.json.is_object()) << what << "\n" << j.out;
        EXPECT_EQ(j.json["ok"], false) << what;
        EXPECT_EQ(j.json["error"].get<std::string>().rfind(c.message, 0), 0u) << what << "\n"
                                                                              << j.out;
    }
    // The refused unpacks that name u as their output must fail before they create it. The last
    // two rows aim at empty and full instead, which exist beforehand.
    EXPECT_FALSE(fs::exists(dir / "u"));  // refused unpacks leave nothing
}

// A script that does not compile is told as its author needs it: the place,
// the cause, the line and a caret on stderr, or the first line in the JSON.
TEST_F(BadInput, ScriptsThatDoNotCompileGiveTheirPlace) {
    const std::string E = p("empty"), T = p("truncated.txt"), P = p("pic.png");
    struct Case {
        std::string command, file, place;
    } cases[] = {{"compile", E, E + ":1:1: error: "},
                 {"compile", T, T + ":2:1: error: "},
                 {"exec", P, P + ":1:"}};
    for (const Case& c : cases) {
        const std::string what = c.command + " " + c.file;
        ToolResult r = run_qlstool(what);
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err.rfind(c.place, 0), 0u) << what << "\n" << r.err;
        // The caret directly follows a newline, so it stands under column 1.
        EXPECT_NE(r.err.find("\n^"), std::string::npos) << "a caret under the place: " << r.err;
        ToolResult j = run_qlstool(c.command + " --json " + c.file);
        EXPECT_EQ(j.status, 1) << what;
        EXPECT_EQ(j.err, "") << what;
        ASSERT_TRUE(j.json.is_object()) << what << "\n" << j.out;
        EXPECT_EQ(j.json["ok"], false);
        EXPECT_TRUE(j.json.contains("offset"));  // the compile report stays as it is
        EXPECT_EQ(j.json["error"].get<std::string>().rfind(c.place, 0), 0u) << j.out;
    }
}

TEST_F(BadInput, AWrongCommandLineIsUsage) {
    // Rows without a remark of their own also break one rule each: `--hold 1,` has a comma with
    // nothing after it. The files named here are good ones, so exit 2 can only come from the
    // command line.
    const std::string cases[] = {
        "",                                                    // no command
        "frobnicate x",                                        // unknown command
        "cg-decode --out " + p("o") + " " + p("s.cg"),         // --at missing
        "cg-decode --at 1 --out " + p("o") + " " + p("s.cg"),  // not X,Y
        "cg-param " + p("s.cg") + " " + p("pal"),              // one file too many
        "exec --hold 1, " + p("script.txt"),
        "exec --json",              // neither FILE nor --package
        "unpack " + p("game.qls"),  // --out missing
    };
    for (const std::string& args : cases) {
        ToolResult r = run_qlstool(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_TRUE(one_line(r.err)) << args << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("qlstool", 0), 0u) << args << "\n" << r.err;
        // Guards against the prefix being put on twice, once by the command and once by the
        // caller.
        EXPECT_EQ(r.err.find("qlstool exec: qlstool"), std::string::npos) << r.err;
    }
    // An unknown name is answered with the list of commands. Looking for its beginning here and
    // for unpack below shows that the list is given without fixing all of it.
    ToolResult unknown = run_qlstool("frobnicate");
    EXPECT_NE(unknown.err.find("unknown command \"frobnicate\"; the commands are cg-decode"),
              std::string::npos)
        << unknown.err;
    EXPECT_NE(unknown.err.find("unpack"), std::string::npos);
}

TEST_F(BadInput, VersionAndHelpNameTheProgram) {
    for (const char* program : {"qlstool", "tavro"}) {
        ToolResult r = run_program(program, "--version");
        EXPECT_EQ(r.status, 0) << program;
        // The version goes to stdout as the program's name, a blank and the rest, all on one line.
        EXPECT_EQ(r.out.rfind(std::string(program) + " ", 0), 0u) << r.out;
        EXPECT_TRUE(one_line(r.out)) << r.out;
    }
    for (const char* command : {"compile", "exec", "inspect", "cg-decode", "cg-param", "cg-encode",
                                "cg-show", "pack", "unpack"}) {
        // Help is a success, so it exits with 0 and writes to stdout. The test of the first
        // character also fails on empty output, since r.out[0] is then the terminating zero, which
        // is no capital.
        ToolResult r = run_qlstool(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.out.find("Usage: qlstool " + std::string(command) + " [OPTIONS]"),
                  std::string::npos)
            << r.out;
        // One style: each description begins with a capital letter.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(r.out[0]))) << r.out;
    }
}

}  // namespace
