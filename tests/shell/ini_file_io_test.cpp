// INI files on disk: bounded loads of regular files, saves that replace the
// file whole or leave everything as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "shell/ini_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class IniDisk : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the real name is in pattern only
        // after the call.
        std::string pattern = (fs::temp_directory_path() / "tavro_ini_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    // Write permission comes back first, since one test takes it away and remove_all could not
    // delete the entries of a read-only directory.
    void TearDown() override {
        ::chmod(dir.c_str(), 0755);
        fs::remove_all(dir);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // a test loads them.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string contents(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
        return names;
    }
    mode_t mode(const std::string& name) const {
        struct stat st {};
        ::stat(path(name).c_str(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(IniDisk, SaveThenLoadKeepsEveryByte) {
    // The s suffix keeps the NUL inside the text; a plain literal would end there. The last line
    // has no line ending, which must survive too.
    const std::string text = "; \x82\xa0\r\n[TAVRO1]\r\nbutton0=a\0b\r\nXPOS=12\n\xff"s;
    std::string error;
    ASSERT_TRUE(ini_save(path("TAVRO.ini"), ini_parse(text), error)) << error;
    EXPECT_EQ(contents("TAVRO.ini"), text);
    EXPECT_EQ(entries(), std::set<std::string>{"TAVRO.ini"});
    // The umask can be read only by setting it, so it is put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode("TAVRO.ini"), 0644 & ~mask);

    IniFile ini;
    EXPECT_EQ(ini_load(path("TAVRO.ini"), ini, error), IniLoad::read);
    EXPECT_EQ(ini_text(ini), text);
    EXPECT_EQ(ini_get_int(ini, "tavro1", "xpos", 0), 12);
}

TEST_F(IniDisk, SaveReplacesTheWholeFileAndKeepsItsMode) {
    // The old text is longer than the new one, so an overwrite in place without truncation would
    // leave a tail behind.
    write("TAVRO.ini", "[TAVRO1]\nLOOP=1\nFLIP=1\nDEBUG=1\n");
    ::chmod(path("TAVRO.ini").c_str(), 0600);
    std::string error;
    ASSERT_TRUE(ini_save(path("TAVRO.ini"), ini_parse("[TAVRO1]\nLOOP=0\n"), error)) << error;
    EXPECT_EQ(contents("TAVRO.ini"), "[TAVRO1]\nLOOP=0\n");
    EXPECT_EQ(mode("TAVRO.ini"), 0600u);
    EXPECT_EQ(entries(), std::set<std::string>{"TAVRO.ini"});
}

TEST_F(IniDisk, FailedSavesLeaveNothingBehind) {
    write("file", "not a directory");
    fs::create_directory(path("TAVRO.ini"));
    write("TAVRO.ini/inside", "kept");
    const std::set<std::string> before = entries();
    // A parent that is absent, a parent that is a plain file, and a target that is a non-empty
    // directory. Comparing the listing before and after also catches a leftover temporary file.
    const char* targets[] = {"absent/TAVRO.ini", "file/TAVRO.ini", "TAVRO.ini"};
    for (const char* target : targets) {
        std::string error;
        EXPECT_FALSE(ini_save(path(target), ini_parse("[S]\nk=v\n"), error)) << target;
        EXPECT_FALSE(error.empty()) << target;
        EXPECT_EQ(entries(), before) << target;
    }
    EXPECT_EQ(contents("TAVRO.ini/inside"), "kept");
}

TEST_F(IniDisk, SaveIntoAReadOnlyDirectoryKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    // Written before the directory turns read-only. The file itself stays writable, so the refusal
    // expected below comes from the directory: the save may not fall back to writing over the old
    // file.
    write("TAVRO.ini", "[TAVRO1]\nLOOP=1\n");
    ::chmod(dir.c_str(), 0555);
    std::string error;
    EXPECT_FALSE(ini_save(path("TAVRO.ini"), ini_parse("[TAVRO1]\nLOOP=0\n"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents("TAVRO.ini"), "[TAVRO1]\nLOOP=1\n");
    EXPECT_EQ(entries(), std::set<std::string>{"TAVRO.ini"});
}

TEST_F(IniDisk, MissingFilesLoadEmpty) {
    write("file", "x");
    for (const std::string& target :
         {path("TAVRO.ini"), path("absent/TAVRO.ini"), path("file/TAVRO.ini")}) {
        // Starts with old content, so a load that merely leaves the argument alone would fail the
        // check for empty lines.
        IniFile ini = ini_parse("[old]\nk=1\n");
        std::string error;
        EXPECT_EQ(ini_load(target, ini, error), IniLoad::missing) << target;
        EXPECT_TRUE(ini.lines.empty()) << target;
    }
}

TEST_F(IniDisk, OnlyRegularFilesAreRead) {
    fs::create_directory(path("directory"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // A plain open of a fifo for reading blocks until a writer comes, and /dev/zero has no end, so
    // the load must turn these down without trying to read them whole.
    for (const std::string& target : {path("directory"), path("fifo"), "/dev/zero"s}) {
        IniFile ini = ini_parse("[old]\nk=1\n");
        std::string error;
        EXPECT_EQ(ini_load(target, ini, error), IniLoad::failed) << target;
        EXPECT_FALSE(error.empty()) << target;
        EXPECT_TRUE(ini.lines.empty()) << target;
    }
}

TEST_F(IniDisk, LoadsLongLinesUpToTheSizeLimit) {
    const std::string long_value(100000, 'x');
    std::string text = "[S]\nlong=" + long_value + "\n";
    // The filler is one long comment line, sized so that the 4 characters of "\nk=1" end exactly
    // at INI_MAX_BYTES. So k is the last key read, and late falls beyond the cut and gives the
    // default 7. The limit must be at least 100,014, or the unsigned length would wrap.
    text += std::string(INI_MAX_BYTES - text.size() - 4, ';') + "\nk=1" + "\nlate=1\n";
    write("big.ini", text);
    IniFile ini;
    std::string error;
    ASSERT_EQ(ini_load(path("big.ini"), ini, error), IniLoad::read) << error;
    EXPECT_EQ(ini_text(ini), text.substr(0, INI_MAX_BYTES));
    EXPECT_EQ(ini_get_string(ini, "S", "long", "", INI_MAX_BYTES), long_value);
    EXPECT_EQ(ini_get_int(ini, "S", "k", 7), 1);
    EXPECT_EQ(ini_get_int(ini, "S", "late", 7), 7);
}

}  // namespace
