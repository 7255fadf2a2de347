// Input files are read only when regular and within their limit; the files
// of an OutputSet replace links instead of following them, and a run that
// does not commit takes back every file and directory it made.
#include "authoring/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FileBytes : public TempDirTest {
protected:
    std::string p(const std::string& name) const { return path(name); }
};

TEST_F(FileBytes, ReadsOnlyRegularFilesWithinTheLimit) {
    write("small", "abc");
    write("big", std::string(11, 'x'));
    ASSERT_EQ(::mkfifo(p("fifo").c_str(), 0600), 0);
    const InputKind ten{"thing", 10};
    EXPECT_EQ(read_input(p("small"), ten), (std::vector<uint8_t>{'a', 'b', 'c'}));
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {p("big"),
         "cannot read thing " + p("big") + ": more than 10 bytes, the most a thing may have"},
        {p("missing"), "cannot read thing " + p("missing") + ": no such file or directory"},
        {dir.string(), "cannot read thing " + dir.string() + ": is a directory"},
        {p("fifo"), "cannot read thing " + p("fifo") + ": not a regular file"},
        {"/dev/zero", "cannot read thing /dev/zero: not a regular file"},
    };
    for (const Case& c : cases) {
        try {
            read_input(c.path, ten);
            ADD_FAILURE() << c.path << " was read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST_F(FileBytes, OutputSetReplacesLinksAndKeepsWhatItCommits) {
    write("target", "precious");
    fs::create_directories(dir / "out");
    fs::create_symlink(dir / "target", dir / "out/file.bin");
    {
        OutputSet out(dir / "out");
        out.write("file.bin", std::vector<uint8_t>{'n', 'e', 'w'}, "file");
        out.write("sub/deeper/x.bin", std::vector<uint8_t>{'x'}, "file");
        out.commit();
    }
    EXPECT_EQ(read("target"), "precious");
    EXPECT_FALSE(fs::is_symlink(dir / "out/file.bin"));
    EXPECT_EQ(read("out/file.bin"), "new");
    EXPECT_EQ(read("out/sub/deeper/x.bin"), "x");
    // A directory on the way that is a link is not entered.
    fs::create_directory_symlink(dir, dir / "out/link");
    OutputSet out(dir / "out");
    EXPECT_THROW(out.write("link/escaped.bin", std::vector<uint8_t>{1}, "file"), FileError);
    EXPECT_FALSE(fs::exists(dir / "escaped.bin"));
}

TEST_F(FileBytes, OutputSetTakesBackAnUncommittedRun) {
    write("keep", "k");
    {
        OutputSet out(dir / "new/inner");
        out.make_base();
        out.write("a.bin", std::vector<uint8_t>{1}, "file");
        out.write("d/b.bin", std::vector<uint8_t>{2}, "file");
    }
    EXPECT_FALSE(fs::exists(dir / "new"));
    {
        OutputSet out(dir);
        out.write("c.bin", std::vector<uint8_t>{3}, "file");
    }
    EXPECT_FALSE(fs::exists(dir / "c.bin"));
    EXPECT_EQ(read("keep"), "k");
    // Nothing is left under a temporary name either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
