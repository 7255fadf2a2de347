// `qlstool disasm` through the built program: a script file and a package's
// script come back as source that compiles to the same words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "authoring/package_writer.h"
#include "support/run_tool.h"
#include "support/run_tool_streams.h"

namespace fs = std::filesystem;

namespace {

// Runs `qlstool disasm` on a script file and on a package built around the same script, then
// compiles each listing again and compares the JSON with that of the original. The fixture makes a
// directory per process before each test and removes it afterwards; its write method puts an input
// there and returns the path ready for the command line.
class QlstoolDisasm : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("tavro_disasm_" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        // Single quotes keep the path one shell argument, even if the temporary directory has
        // blanks in its name.
        return "'" + (dir / name).string() + "'";
    }
};

TEST_F(QlstoolDisasm, ScriptsAndPackagesComeBackAsTheirSource) {
    const std::string script = "; title=A,B\r\n#2 {=@1,0 jmp2 } else { t1 }\r\n\\\r\n";
    const std::string file = write("s.txt", script);
    PackageImage image;
    image.script = script;
    const Bytes package = build_package(image);
    // The iterator range copies every byte, zeros included, where a C string would stop at the
    // first zero.
    const std::string qls = write("p.qls", std::string(package.begin(), package.end()));

    const ToolResult original = run_qlstool("compile --json " + file);
    ASSERT_EQ(original.status, 0);
    for (const std::string& args : {file, "--package " + qls}) {
        const ToolResult listing = run_qlstool("disasm " + args);
        ASSERT_EQ(listing.status, 0) << args;
        EXPECT_NE(listing.out.find("} else"), std::string::npos) << listing.out;
        // The block opener takes words 0 to 3, so the jump is at 4; its label 2 is at word 0.
        EXPECT_NE(listing.out.find("  jmp2                          ; 4 -> 0\n"), std::string::npos)
            << listing.out;
        const ToolResult again = run_qlstool("compile --json " + write("again.txt", listing.out));
        EXPECT_EQ(again.json, original.json) << listing.out;
    }
}

TEST_F(QlstoolDisasm, RefusesWhatDoesNotCompileOrLoad) {
    const std::string bad = write("bad.txt", "t1\n[l5\n\\");
    const ToolStreams r = run_qlstool_streams("disasm " + bad);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(":3:2: error: the loop `[l` on line 2 has no closing `]`"),
              std::string::npos)
        << r.err;

    const ToolStreams not_package = run_qlstool_streams("disasm --package " + bad);
    EXPECT_EQ(not_package.status, 1);
    EXPECT_NE(not_package.err.find("no QLORN header"), std::string::npos) << not_package.err;

    EXPECT_EQ(run_qlstool("disasm").status, 2);
    // A script file and `--package` exclude each other.
    EXPECT_EQ(run_qlstool("disasm " + bad + " --package " + bad).status, 2);
}

}  // namespace
