// Package files: layouts, the text part, versions, names, titles, failure
// messages and what every exit leaves behind.
#include <dirent.h>

#include "compiler/word_code.h"
#include "interpreter/interpreter.h"
#include "package_fixture.h"
#include "text/cp932.h"

namespace {

// The palette stands between the two pictures on purpose: items are numbered by kind but share one
// buffer, so picture 1 has to start after the palette's bytes. Odd and even lengths are mixed to
// show the padding.
PackageImage basic_image(bool qls) {
    PackageImage image;
    image.qls = qls;
    image.lines = {
        section("pics.nak", build_nak_section({picture(bytes_of({1, 2, 3})),
                                               palette(4, bytes_of({10, 20, 30, 40, 50, 60})),
                                               picture(bytes_of({9, 8}), 3)})),
        section("snd.pkn", build_pkn_section({PknRecord{0, bytes_of({0x00, 0x7F, 0x80})}})),
    };
    image.names = {"next", "other.qlx"};
    // The lone backslash is the end statement; a script without one does not compile and the load
    // fails.
    image.script = "d0,0,0\r\n\\\r\n";
    return image;
}

// The count takes in ".", ".." and the descriptor opendir itself holds, so it means something only
// when compared with another call of this function. If the directory cannot be opened, the result
// is 0.
int open_descriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// The parameter goes into PackageImage::qls: true keeps text and sections in one file, false
// writes each section to a file of its own. Both layouts must lead to the same loader state, so
// the test has no branch on it.
class LayoutTest : public PackageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LayoutTest, LoadsSectionsNamesAndTitle) {
    write_package("game.qls", basic_image(GetParam()));
    ASSERT_EQ(load("game"), 0) << last_error();
    EXPECT_EQ(loader.package_name, path("game.qls"));
    EXPECT_EQ(loader.package_dir, dir.string() + "/");
    // basic_image sets no header, so this number follows from the default one of PackageImage and
    // changes with it.
    EXPECT_EQ(loader.version, 13100);
    EXPECT_EQ(loader.package_ready, 1);
    EXPECT_EQ(loader.package_name_count, 2);
    EXPECT_EQ(loader.PackageNameTable[0], "next");
    EXPECT_EQ(loader.PackageNameTable[1], "other.qlx");
    EXPECT_EQ(loader.window_title, "TAVRO [game]");
    EXPECT_EQ(headless.window_title, "TAVRO [game]");
    EXPECT_EQ(headless.cursor, CursorShape::ARROW);
    EXPECT_EQ(video.cursor_state, 0);
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].caption, "Infomation");
    EXPECT_EQ(headless.messages[0].text, "Complete!");

    // Items back to back at even offsets, odd ones padded with a zero byte.
    const SectionCounters& c = loader.counters;
    EXPECT_EQ(c.next_picture, 2);
    EXPECT_EQ(c.next_palette, 1);
    EXPECT_EQ(c.next_sound, 1);
    // The sum follows the stored order: picture 3 padded to 4, palette 6, picture 2, sound 3
    // padded to 4, 16 bytes in all.
    EXPECT_EQ(c.fill, 4u + 6 + 2 + 4);
    const auto& pic = sections.PictureIndex;
    EXPECT_TRUE(pic[0].present && pic[1].present && !pic[2].present);
    EXPECT_EQ(pic[0].offset, 0u);
    // The index keeps the true length; padding shows only in the offset of the next item.
    EXPECT_EQ(pic[0].length, 3u);
    EXPECT_EQ(pic[1].offset, 10u);
    EXPECT_EQ(pic[1].length, 2u);
    const PaletteEntry& pal = sections.PaletteIndex[0];
    EXPECT_TRUE(pal.present);
    EXPECT_EQ(pal.offset, 4u);
    EXPECT_EQ(pal.first, 4);
    EXPECT_EQ(pal.length, 6);
    EXPECT_EQ(sections.SoundIndex[0].offset, 12u);
    EXPECT_EQ(sections.SoundIndex[0].length, 3u);
    // The sound bytes 0x00, 0x7F, 0x80 appear as 0x80, 0xFF, 0x00, since samples are stored with
    // bit 7 inverted, while picture and palette bytes are copied unchanged.
    Bytes stored(sections.buffer.begin(), sections.buffer.begin() + c.fill);
    EXPECT_EQ(stored, bytes_of({1, 2, 3, 0, 10, 20, 30, 40, 50, 60, 9, 8, 0x80, 0xFF, 0x00, 0}));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, LayoutTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Qls" : "Plain"; });

// A case either loads and gives a version, or fails and gives an error; the version is not looked
// at when an error is set. The error "NP" is a marker for the "not playable" message, whose text
// begins with the package's path.
struct VersionCase {
    const char* header;
    int32_t version;    // when it loads
    const char* error;  // nullptr when it loads
};

class VersionTest : public PackageTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, ParsesAndChecksTheHeader) {
    PackageImage image = basic_image(true);
    image.header = GetParam().header;
    write_package("v.qls", image);
    int result = load("v.qls");
    if (!GetParam().error) {
        ASSERT_EQ(result, 0) << last_error();
        EXPECT_EQ(loader.version, GetParam().version);
    } else {
        EXPECT_EQ(result, 1);
        std::string expected = GetParam().error;
        // The path lies in the temporary directory and is known only while the test runs, so the
        // marker is expanded here and not in the table.
        if (expected == "NP") expected = path("v.qls") + ": 再生できるファイルではありません.";
        EXPECT_EQ(last_error(), expected);
        // A refused header must leave nothing that looks like a loaded package: the ready flag
        // stays 0 and the window keeps the player's own title.
        EXPECT_EQ(loader.package_ready, 0);
        EXPECT_EQ(headless.window_title, PLAYER_TITLE);
    }
}

// The whole part counts 10000 and the first decimal 1000, so "1.31" gives 13100 and "0.1234" gives
// 1234. Spaces, "ver" and repeated dots before digits are passed over, and text after the number
// is ignored, except for "_", which marks a package only scripts may load. "1.005" is expected to
// give 10500, the same as "1.05". The newest version accepted is 1.31; a header with no digits or
// another opening word is not a package at all.
INSTANTIATE_TEST_SUITE_P(
    Headers, VersionTest,
    ::testing::Values(
        VersionCase{"QLORN 1.31", 13100, nullptr}, VersionCase{"QLORN1.05", 10500, nullptr},
        VersionCase{"QLORN 1.3", 13000, nullptr},
        VersionCase{"QLORN 1.30 extra text", 13000, nullptr},
        VersionCase{"QLORN ver 1...2", 12000, nullptr}, VersionCase{"QLORN 1", 10000, nullptr},
        VersionCase{"QLORN 1.005", 10500, nullptr}, VersionCase{"QLORN 0.1234", 1234, nullptr},
        VersionCase{"QLORN 1.32", 0, "このバージョンでは再生できません"},
        VersionCase{"QLORN 1.4", 0, "このバージョンでは再生できません"},
        VersionCase{"QLORN 2", 0, "このバージョンでは再生できません"},
        VersionCase{"QLORN 1.31_", 0, "このファイルは外部呼び出し(qlscall/qlsload)用です"},
        VersionCase{"QLORN no digits", 0, "NP"}, VersionCase{"QLORM 1.31", 0, "NP"},
        VersionCase{"QLOR", 0, "NP"}));

TEST_F(PackageTest, ExternalOnlyPackageLoadsByScript) {
    PackageImage image = basic_image(true);
    image.header = "QLORN 1.2_";
    write_package("ext.qls", image);
    // Script loads look the name up in package_dir, which is normally set by the package opened
    // before. None was opened here, so the test sets it by hand.
    loader.package_dir = dir.string() + "/";
    EXPECT_EQ(load_package("ext", LOAD_FRESH), 0) << last_error();
    EXPECT_EQ(loader.version, 12000);
}

// Texts that end too early or lines without CR LF.
TEST_F(PackageTest, TruncatedTextIsNotPlayable) {
    // A text is a header, optional free lines, a dot line, section lines, a dot line, name lines,
    // a dot line and the script. Each entry stops a little further along that sequence than the
    // one before.
    const char* texts[] = {
        "QLORN 1.31",                        // no line after the header
        "QLORN 1.31\r\nfree line\r\n",       // no first dot line
        "QLORN 1.31\r\n.",                   // first dot line without CR LF
        "QLORN 1.31\r\n.\r\nsection",        // section line without CR
        "QLORN 1.31\r\n.\r\n",               // no second dot line
        "QLORN 1.31\r\n.\r\n.\r\nname",      // name line without CR
        "QLORN 1.31\r\n.\r\n.\r\nname\r\n",  // no third dot line
        "QLORN 1.31\r\n.\r\n.\r\n.",         // third dot line cut short
    };
    for (const char* text : texts) {
        // The text is written raw, without the "QLS" header, so it is read as the plain layout.
        write("t.qls", std::string(text));
        EXPECT_EQ(load("t.qls"), 1) << text;
        EXPECT_EQ(last_error(), path("t.qls") + ": 再生できるファイルではありません.") << text;
    }
    // A QLS file whose text size is 0, or runs past the file.
    write("q.qls", bytes_of({'Q', 'L', 'S', 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(load("q.qls"), 1);
    EXPECT_EQ(last_error(), path("q.qls") + ": 再生できるファイルではありません.");
    // The text size stands at byte 8 and the text starts at byte 10. Here 50 is declared but only
    // five letters follow; the rest reads as zeros, which supply no line end, so the header line
    // never finishes.
    write("q.qls", bytes_of({'Q', 'L', 'S', 0, 0, 0, 0, 0, 50, 0, 'Q', 'L', 'O', 'R', 'N'}));
    EXPECT_EQ(load("q.qls"), 1);
    EXPECT_EQ(last_error(), path("q.qls") + ": 再生できるファイルではありません.");
    // A text size past the end of the file reads as zero bytes there.
    std::string text = "QLORN 1.31\r\n.\r\n.\r\n.\r\n\\\r\n";
    // The text is 24 bytes long and 44 are declared, which still fits the single byte written
    // here. Unlike the case above it is complete, so the 20 zeros after the end statement do no
    // harm.
    Bytes file = bytes_of({'Q', 'L', 'S', 0, 0, 0, 0, 0, int(text.size()) + 20, 0});
    file.insert(file.end(), text.begin(), text.end());
    write("q.qls", file);
    EXPECT_EQ(load("q.qls"), 0) << last_error();
}

TEST_F(PackageTest, CandidatesAndExtensions) {
    // Only the ".qlx" file exists, so the load has to go on to that extension after ".qls" finds
    // nothing.
    write_package("only.qlx", basic_image(false));
    ASSERT_EQ(load("only"), 0) << last_error();
    EXPECT_EQ(loader.package_name, path("only.qlx"));

    EXPECT_EQ(load("missing"), 1);
    EXPECT_EQ(last_error(), "Cannot open input file (" + path("missing.qls") + ")\n");

    // A '.' in the directory part: no extension is added.
    std::filesystem::create_directories(dir / "d.dir");
    // The file is written with no extension, which is the exact name the load must try. The '.' is
    // looked for in the whole path, so the other tests that leave the extension out also need a
    // temporary directory whose path has no '.' in it.
    write_package("d.dir/pkg", basic_image(true));
    ASSERT_EQ(load("d.dir/pkg"), 0) << last_error();
    EXPECT_EQ(loader.package_name, path("d.dir/pkg"));
    EXPECT_EQ(load("d.dir/none"), 1);
    EXPECT_EQ(last_error(), "Cannot open input file (" + path("d.dir/none") + ")\n");

    // A directory does not open as a package; an over-long name is refused.
    std::filesystem::create_directories(dir / "folder.qls");
    EXPECT_EQ(load("folder"), 1);
    // A name of 300 characters is longer than the 255 bytes common Linux file systems allow, so no
    // such file could exist; the load must still end in the ordinary message.
    std::string long_name(300, 'x');
    EXPECT_EQ(load(long_name), 1);
    EXPECT_EQ(last_error(), "Cannot open input file (" + path(long_name) + ".qls)\n");
}

TEST_F(PackageTest, NameTableTitleAndNoMessageBox) {
    PackageImage image = basic_image(true);
    image.names.clear();
    // The table has 16 places. The two names beyond it are dropped without failing the load.
    for (int i = 0; i < 18; ++i) image.names.push_back("n" + std::to_string(i));
    // A table entry keeps at most 31 bytes, so 40 letters are cut to 31.
    image.names[3] = std::string(40, 'L');
    // These are 30 letters and one two-byte character, 32 bytes. A cut at 31 would leave half a
    // character, so the whole character goes and 30 bytes remain.
    image.names[4] = std::string(30, 'a') + "\x82\xA0";  // a double-byte character at the cut
    write_package("names.qls", image);
    // With MSGBOX set, a successful load shows no "Complete!" box.
    settings.MSGBOX = 1;
    ASSERT_EQ(load("names.qls"), 0) << last_error();
    EXPECT_TRUE(headless.messages.empty());
    EXPECT_EQ(loader.package_name_count, 16);
    EXPECT_EQ(loader.PackageNameTable[15], "n15");
    EXPECT_EQ(loader.PackageNameTable[3], std::string(31, 'L'));
    EXPECT_EQ(loader.PackageNameTable[4], std::string(30, 'a'));

    // A name of 119 characters or more keeps the title of the name before.
    std::string long_name(118, 'p');
    // With the extension the name has 122 characters. The load itself succeeds; only the title is
    // left as it was.
    write_package(long_name + ".qls", basic_image(true));
    ASSERT_EQ(load(long_name + ".qls"), 0);
    EXPECT_EQ(loader.window_title, "TAVRO [names.qls]");
}

TEST_F(PackageTest, EveryExitClosesFilesAndRestoresTheCursor) {
    PackageImage bad = basic_image(false);
    // The bad section comes last, so the load fails after earlier sections have already been read,
    // with the most to clean up.
    bad.lines.push_back(section("broken.nak", bytes_of({'X', 'Y', 'Z', 0, 0, 0, 0, 0})));
    write_package("bad.qls", bad);
    PackageImage missing = basic_image(false);
    // A line without bytes names a section file that is never written. The package is written with
    // write(), so its first two sections are the files the bad package left in the directory.
    missing.lines.push_back(SectionLine{"", "absent.nak", std::nullopt});
    write("missing.qls", build_package(missing));
    write_package("good.qls", basic_image(true));
    // The baseline is taken after the packages are written, so that a difference can only come
    // from the loads.
    int before = open_descriptors();
    for (const char* name : {"bad.qls", "missing.qls", "good.qls", "none.qls"}) {
        load(name);
        EXPECT_EQ(headless.cursor, CursorShape::ARROW) << name;
        EXPECT_EQ(video.cursor_state, 0) << name;
        EXPECT_EQ(open_descriptors(), before) << name;
    }
}

TEST_F(PackageTest, StopRunningPackageActsOnlyForScriptLoads) {
    write_package("good.qls", basic_image(true));
    // The flag is cleared first so that a stop by the load can be seen.
    interpreter.stopped = false;
    ASSERT_EQ(load("none.qls"), 1);
    EXPECT_FALSE(interpreter.stopped);  // opened by the shell
    // The failed open above set up no directory to rely on, so it is given here for the script
    // load.
    loader.package_dir = dir.string() + "/";
    ASSERT_EQ(load_package("none", LOAD_CALL), 1);
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_EQ(last_error(), "Cannot open input file (" + path("none.qls") + ")\n");
    // The mode is recorded even though the load failed.
    EXPECT_EQ(loader.load_mode, LOAD_CALL);

    interpreter.stopped = false;
    // With a hand-over pending, even a load from the shell stops the interpreter; the load then
    // clears the request, so it acts once.
    loader.queue_handover = 1;
    headless.messages.clear();
    ASSERT_EQ(load_package(path("good.qls"), LOAD_OPEN), 0);
    EXPECT_TRUE(interpreter.stopped);  // the hand-over stops before "Complete!"
    EXPECT_EQ(loader.queue_handover, 0);
    EXPECT_EQ(headless.messages.size(), 1u);
}

}  // namespace

namespace {

TEST_F(PackageTest, SyntaxErrorFailsTheLoad) {
    PackageImage image;
    image.script = "[ \r\n\\\r\n";  // a bracket opener without a closer
    write_package("p.qls", image);
    ASSERT_EQ(load("p.qls"), 1);
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].caption, "Error");
    // Searching backwards from position 0 makes this a prefix test; what follows the bracket is
    // left unchecked.
    EXPECT_EQ(headless.messages[0].text.rfind("構文エラー!\n(", 0), 0u);
    EXPECT_EQ(loader.package_ready, 0);
    EXPECT_EQ(headless.cursor, CursorShape::ARROW);

    // The good script overwrites the same file, which also shows that a failed compile does not
    // spoil the next load.
    image.script = ";title=My Game,2\r\n=@1,2\r\n\\\r\n";
    write_package("p.qls", image);
    ASSERT_EQ(load("p.qls"), 0) << last_error();
    EXPECT_GT(loader.script_words, 0u);
    // script_words is a count, so the last compiled word lies one below it, and it must be 0xFF.
    EXPECT_EQ(word_code[loader.script_words - 1], 0xFFu);
    // The title line "My Game,2" becomes "My Game(2)": the number after the comma goes into
    // brackets, in place of the usual file name.
    EXPECT_EQ(loader.window_title, "TAVRO My Game(2)");  // the title line rewrote it
    // The loader keeps its title in CP932 and the window receives UTF-8, so the two are compared
    // after conversion.
    EXPECT_EQ(headless.window_title, cp932_to_utf8(loader.window_title));
}

TEST_F(PackageTest, SyntaxErrorOfAScriptLoadGivesTheArrowBack) {
    PackageImage image;
    image.script = "tc\r\n";  // no end statement
    write_package("p.qls", image);
    loader.package_dir = dir.string() + "/";
    // The full-screen driver hid the cursor while the calling script ran.
    platform->set_cursor(CursorShape::HIDDEN);
    // The cursor is recorded twice, in the platform and in the video state, and both must say
    // hidden before the load for the checks after it to prove anything.
    video.cursor_state = CURSOR_HIDDEN;
    ASSERT_EQ(load_package("p", LOAD_FRESH), 1);
    EXPECT_EQ(video.cursor_state, CURSOR_ARROW);
    EXPECT_EQ(headless.cursor, CursorShape::ARROW);

    // Other failures leave a hidden cursor alone.
    video.cursor_state = CURSOR_HIDDEN;
    platform->set_cursor(CursorShape::HIDDEN);
    // A missing file fails before any script is compiled, which is why this failure does not bring
    // the arrow back.
    ASSERT_EQ(load_package("absent", LOAD_FRESH), 1);
    EXPECT_EQ(video.cursor_state, CURSOR_HIDDEN);
}

}  // namespace

namespace {

// A package a script loads or calls is one of its own directory: names that
// climb out or are absolute find nothing, though the file exists.
TEST_F(PackageTest, ScriptLoadedPackagesStayInTheirDirectory) {
    PackageImage image;
    image.script = "\\\r\n";
    write_package("outside.qls", image);
    write_package("pkg/inside.qls", image);
    write_package("pkg/sub/deeper.qls", image);
    // This directory is the boundary. "outside.qls" lies one level above it, and "sub" is within
    // it and stays reachable.
    loader.package_dir = path("pkg") + "/";
    struct Case {
        std::string name;
        int result;
    };
    // (A name with a '.' anywhere gets no extension added.)
    const Case cases[] = {{"inside", 0},
                          {"sub\\deeper", 0},
                          {"..\\outside.qls", 1},
                          {"sub/../../outside.qls", 1},
                          {path("outside.qls"), 1}};
    for (const Case& c : cases) {
        // These are the modes in which a script names a package relative to package_dir. LOAD_OPEN
        // and LOAD_RETURN are left out because these tests give them full paths.
        for (int mode : {LOAD_FRESH, LOAD_OVER_BASE, LOAD_APPEND, LOAD_CALL}) {
            headless.messages.clear();
            EXPECT_EQ(load_package(c.name, mode), c.result) << c.name << " mode " << mode;
            if (c.result == 1) {
                // Only the start of the message is compared, since the rest depends on how each
                // name was resolved.
                EXPECT_EQ(last_error().rfind("Cannot open input file (", 0), 0u) << last_error();
            }
        }
    }
}

}  // namespace
