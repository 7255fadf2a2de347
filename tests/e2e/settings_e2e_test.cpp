// The settings file through whole player runs: where it is found and
// written, every key's default and conversion, the form of a write, when
// nothing is written, and the menu checks that follow the settings.
#include <gtest/gtest.h>

#include "e2e/player_sandbox.h"

namespace {

using namespace sandbox;

// GoogleTest builds a new fixture object per test, so a test starts with its own Sandbox, and
// files left by one test are not seen by the next.
class SettingsFile : public ::testing::Test {
protected:
    Sandbox box;
};

// SAVEINI=0 is the value that turns saving on, contrary to how it reads; 1 turns it off. DEBUG=1
// here and FLIP=1 in the next text are markers: whichever of them shows up in the run's settings
// tells which of two files was read.
const char* const SAVE_AND_DEBUG = "[TAVRO1]\nSAVEINI=0\nDEBUG=1\n";
const char* const SAVE_AND_FLIP = "[TAVRO1]\nSAVEINI=0\nFLIP=1\n";

// Both files exist with different markers, so DEBUG 1 together with FLIP 0 shows that the program
// directory's file was read and the two were not merged. The -LP switch changes LOOP, which makes
// the write at exit visible in the file that was chosen.
TEST_F(SettingsFile, TheProgramDirectoryComesFirst) {
    write_file(box.prog_ini(), SAVE_AND_DEBUG);
    write_file(box.user_ini(), SAVE_AND_FLIP);
    PlayerRun r = box.run({"-LP"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.state["settings"]["DEBUG"], 1);
    EXPECT_EQ(r.state["settings"]["FLIP"], 0);
    // The newlines on both sides pin a whole line, so LOOP=10 or a key that merely ends in LOOP
    // would not pass.
    EXPECT_NE(read_file(box.prog_ini()).find("\nLOOP=1\n"), std::string::npos);
    EXPECT_EQ(read_file(box.user_ini()), SAVE_AND_FLIP);
}

TEST_F(SettingsFile, ThePerUserDirectoryIsReadAndWrittenBack) {
    const fs::path home_ini = box.home / ".config" / "tavro" / "TAVRO.ini";
    struct Case {
        const char* what;
        // The optional keeps two cases apart: nullopt stands for a variable that is not set, an
        // empty string for one that is set to nothing. Both must lead to .config under the home
        // directory, as must a relative path.
        std::map<std::string, std::optional<std::string>> env;
        fs::path file;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", {}, box.user_ini()},
        {"no XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", std::nullopt}}, home_ini},
        {"an empty XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", ""}}, home_ini},
        {"a relative XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "config"}}, home_ini},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both possible places are emptied before a case writes its one file. Otherwise a file
        // left by an earlier case, already holding DEBUG=1 from its write at exit, could answer
        // for the wrong directory.
        fs::remove_all(box.config);
        fs::remove_all(box.home / ".config");
        write_file(c.file, SAVE_AND_FLIP);
        RunOptions o;
        o.env = c.env;
        PlayerRun r = box.run({"-DB"}, o);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.state["settings"]["FLIP"], 1);
        EXPECT_NE(read_file(c.file).find("\nDEBUG=1\n"), std::string::npos);
        // Saving goes back to the file that was read; it must not start a second one in the
        // program directory, which would then come first on the next run.
        EXPECT_FALSE(fs::exists(box.prog_ini()));
    }
}

TEST_F(SettingsFile, WithoutProgramDirTheExecutablesDirectoryIsUsed) {
    // The executable is copied into the sandbox because its own directory is what is tested here;
    // run from the build directory it would look for its settings there.
    const fs::path copy = box.prog / "tavro";
    fs::copy_file(fs::path(TAVRO_BIN_DIR) / "tavro", copy);
    write_file(box.prog_ini(), SAVE_AND_DEBUG);
    write_file(box.work / "TAVRO.ini", SAVE_AND_FLIP);  // the working directory does not count
    const std::string state = (box.root / "copy.json").string();
    // The command is put together by hand so that it carries no --program-dir. The cd makes the
    // working directory a third candidate, whose file must be ignored, and XDG_CONFIG_HOME keeps
    // the run inside the sandbox.
    const std::string command = "cd '" + box.work.string() + "' && XDG_CONFIG_HOME='" +
                                box.config.string() + "' '" + copy.string() +
                                "' --headless --state '" + state + "' -LP >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const json s = json::parse(read_file(state));
    EXPECT_EQ(s["settings"]["DEBUG"], 1);
    EXPECT_EQ(s["settings"]["FLIP"], 0);
    EXPECT_NE(read_file(box.prog_ini()).find("\nLOOP=1\n"), std::string::npos);
}

// No file exists under XDG_CONFIG_HOME here, and the player still does not fall back to the home
// directory: FLIP stays 0 and SAVEINI has its default of 1.
TEST_F(SettingsFile, XdgConfigHomeHidesTheHomeDirectory) {
    write_file(box.home / ".config" / "tavro" / "TAVRO.ini", SAVE_AND_FLIP);
    PlayerRun r = box.run({});
    EXPECT_EQ(r.state["settings"]["FLIP"], 0);
    EXPECT_EQ(r.state["settings"]["SAVEINI"], 1);
}

// Without a file SAVEINI defaults to 1, which means saving is off, so the change made by -DB is
// lost at exit and not even the per-user directory is created.
TEST_F(SettingsFile, WithoutAFileNothingIsWrittenUnlessSavingIsOn) {
    PlayerRun r = box.run({"-DB"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(box.prog_ini()));
    EXPECT_FALSE(fs::exists(box.config / "tavro"));
    // Saving on: the file is made in the program directory.
    r = box.run({"-SAVEINI", "-DB"});
    EXPECT_NE(read_file(box.prog_ini()).find("\nDEBUG=1\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(box.config / "tavro"));
    // A directory where the file would be is no settings file.
    fs::remove(box.prog_ini());
    // The regular file from the run before had to go first, since a directory cannot be made where
    // a file stands. The search must then pass over the directory and reach the per-user file,
    // whose FLIP=1 shows that it was read.
    fs::create_directories(box.prog_ini());
    write_file(box.user_ini(), SAVE_AND_FLIP);
    r = box.run({});
    EXPECT_EQ(r.state["settings"]["FLIP"], 1);
}

// A program directory the player cannot write to: the file goes to the
// per-user directory (made when missing), with the text of the file found.
TEST_F(SettingsFile, AFileThatCannotBeWrittenWhereFoundGoesToThePerUserDirectory) {
    // The player runs as any user, root too: what makes the directory
    // unwritable is that no file beside the settings file can be named there
    // (the path of the file leaves no room within PATH_MAX).
    fs::path deep = box.root / "installed";
    while (deep.string().size() + 201 + 10 < 4080) deep /= std::string(200, 'd');
    // The length is filled up to exactly 4090 with the file name: for a directory of 4000
    // characters, 4090 - 4000 - 1 - 10 gives 79 letters, and 4000 + 1 + 79 + 10 is 4090. The file
    // itself can be opened, but a longer name beside it soon passes PATH_MAX.
    deep /= std::string(4090 - deep.string().size() - 1 - 10, 'e');
    const fs::path found = deep / "TAVRO.ini";
    ASSERT_EQ(found.string().size(), 4090u);
    // The comment and the [Other] section are there to show that the per-user file starts from the
    // whole text found, not just from the player's own keys.
    const std::string text = "; shipped\n[TAVRO1]\nSAVEINI=0\nDEBUG=1\n[Other]\nx=1\n";
    write_file(found, text);

    RunOptions o;
    o.program_dir = false;
    o.own = {"--program-dir", deep.string()};
    PlayerRun r = box.run({"-FLIP"}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.state["settings"]["DEBUG"], 1);
    EXPECT_EQ(read_file(found), text);
    // SAVEINI and DEBUG keep their places, the missing keys follow them at the end of [TAVRO1] and
    // before [Other], and FLIP=1 comes from the switch. The file that was found keeps its old
    // text.
    EXPECT_EQ(read_file(box.user_ini()),
              "; shipped\n[TAVRO1]\nSAVEINI=0\nDEBUG=1\nFLIP=1\nUSEPCM=1\nMSGBOX=0\nLOOP=0\n"
              "HALFSIZE=0\nVSYNCWAIT=1\nGTYPE=0\nSYSPALUSE=0\nMENUTYPE=0\nDINPUTAD=0\nbutton0=S\n"
              "button1=R\nbutton2=E\nbutton3=T\nbutton4=F0\nbutton5=F9\nXPOS=0\nYPOS=0\n"
              "[Other]\nx=1\n");
    // Masking with perms::all drops the set-id and sticky bits, so the test is that the new
    // directory has mode 0700: full rights for the owner and none for others.
    EXPECT_EQ(fs::status(box.config / "tavro").permissions() & fs::perms::all,
              fs::perms::owner_all);

    // No file anywhere and a program directory that is not there.
    fs::remove_all(box.config);
    o.own = {"--program-dir", (box.root / "gone").string()};
    r = box.run({"-SAVEINI", "-J"}, o);
    EXPECT_NE(read_file(box.user_ini()).find("\nDINPUTAD=1\n"), std::string::npos);
}

// Each key read alone (the others missing) and the value the player runs
// with, as --state shows it.
TEST_F(SettingsFile, EveryKeyHasItsDefaultAndConversion) {
    // These are the values for keys that are missing. SAVEINI, USEPCM and VSYNCWAIT start at 1, so
    // for them "missing" and "zero" are different results, which the cases below rely on.
    const json defaults = {
        {"SAVEINI", 1},   {"DEBUG", 0},     {"FLIP", 0},      {"USEPCM", 1},     {"MSGBOX", 0},
        {"LOOP", 0},      {"HALFSIZE", 0},  {"DINPUTAD", 0},  {"VSYNCWAIT", 1},  {"XPOS", 0},
        {"YPOS", 0},      {"GTYPE", 0},     {"SYSPALUSE", 0}, {"MENUTYPE", 0},   {"button0", "S"},
        {"button1", "R"}, {"button2", "E"}, {"button3", "T"}, {"button4", "F0"}, {"button5", "F9"},
    };
    write_file(box.prog_ini(), "");
    EXPECT_EQ(box.run({}).state["settings"], defaults);
    fs::remove(box.prog_ini());
    EXPECT_EQ(box.run({}).state["settings"], defaults);

    struct Case {
        std::string line;
        std::string key;
        json value;
    };
    // Flags turn a nonzero number into 1; text without leading digits counts as 0, while an empty
    // value gives the default. So SAVEINI=no is 0 and SAVEINI= is 1. Positions out of range become
    // 0 instead of being clamped: XPOS=1856 stands, 1857 gives 0. 4294967297 is 2^32 + 1 and ends
    // as 1. Button names lose quotes and outer blanks and are cut to two characters, and an empty
    // one stays empty.
    const Case cases[] = {
        {"SAVEINI=2", "SAVEINI", 1},
        {"SAVEINI=-1", "SAVEINI", 1},
        {"SAVEINI=no", "SAVEINI", 0},
        {"SAVEINI=", "SAVEINI", 1},
        {"DEBUG=5", "DEBUG", 1},
        {"DEBUG=-7", "DEBUG", 1},
        {"DEBUG=0", "DEBUG", 0},
        {"DEBUG=abc", "DEBUG", 0},
        {"DEBUG=  3x", "DEBUG", 1},
        {"DEBUG=+1", "DEBUG", 1},
        {"FLIP=9", "FLIP", 1},
        {"USEPCM=0", "USEPCM", 0},
        {"USEPCM=", "USEPCM", 1},
        {"USEPCM=off", "USEPCM", 0},
        {"MSGBOX=4", "MSGBOX", 1},
        {"LOOP=1", "LOOP", 1},
        {"HALFSIZE=2", "HALFSIZE", 1},
        {"DINPUTAD=3", "DINPUTAD", 1},
        {"XPOS=1856", "XPOS", 1856},
        {"XPOS=1857", "XPOS", 0},
        {"XPOS=5000", "XPOS", 0},
        {"XPOS=-1", "XPOS", 0},
        {"XPOS=12abc", "XPOS", 12},
        {"YPOS=1016", "YPOS", 1016},
        {"YPOS=1017", "YPOS", 0},
        {"YPOS=-5", "YPOS", 0},
        {"VSYNCWAIT=-4", "VSYNCWAIT", -4},
        {"VSYNCWAIT=0", "VSYNCWAIT", 0},
        {"VSYNCWAIT=", "VSYNCWAIT", 1},
        {"VSYNCWAIT=+3", "VSYNCWAIT", 3},
        {"VSYNCWAIT=4294967297", "VSYNCWAIT", 1},
        {"GTYPE=1", "GTYPE", 1},
        {"GTYPE=2", "GTYPE", 2},
        {"GTYPE=3", "GTYPE", 0},  // the second window path is not there
        {"GTYPE=4", "GTYPE", 0},
        {"GTYPE=-1", "GTYPE", 0},
        {"SYSPALUSE=5", "SYSPALUSE", 5},
        {"SYSPALUSE=-2", "SYSPALUSE", -2},
        {"MENUTYPE=2", "MENUTYPE", 2},
        {"MENUTYPE=7", "MENUTYPE", 7},
        {"button0=a", "button0", "a"},
        {"button0=ABC", "button0", "AB"},
        {"button0=\"F3\"", "button0", "F3"},
        {"button0=", "button0", ""},
        {"button5= E ", "button5", "E"},
        {"button3=XYZ", "button3", "XY"},
    };
    for (const Case& c : cases) {
        write_file(box.prog_ini(), "[TAVRO1]\n" + c.line + "\n");
        PlayerRun r = box.run({});
        // The whole settings object is compared, the defaults with one key replaced, so a line
        // that also disturbed another key would fail.
        json expected = defaults;
        expected[c.key] = c.value;
        EXPECT_EQ(r.state["settings"], expected) << c.line;
    }
}

TEST_F(SettingsFile, TheWindowStandsAtTheReadPosition) {
    write_file(box.prog_ini(), "[TAVRO1]\nXPOS=100\nYPOS=1016\n");
    PlayerRun r = box.run({});
    EXPECT_EQ(r.state["window"]["x"], 100);
    EXPECT_EQ(r.state["window"]["y"], 1016);
}

// Section and key names match without regard to case or outer blanks, and the first match in the
// section counts: DeBuG=0 followed by debug=1 reads as 0. A key before the section, in another
// section or behind a semicolon is not found, and a key without an equals sign gives the default.
TEST_F(SettingsFile, NamesAreFoundAsTheProfileFunctionsFindThem) {
    struct Case {
        std::string file;
        int debug;
    };
    // The text with the NUL byte needs its length of 26 given, because a string built from a plain
    // literal would stop after "DE". Its second line must still be read. The case with a byte
    // order mark also leaves out the last newline.
    const Case cases[] = {
        {"[tavro1]\ndebug=1\n", 1},
        {"[ TAVRO1 ]\n  DEBUG  =  1  \n", 1},
        {"[TAVRO1]\nDEBUG=1\nDEBUG=0\n", 1},
        {"[TAVRO1]\nDeBuG=0\ndebug=1\n", 0},
        {"[Other]\nDEBUG=1\n[TAVRO1]\n", 0},
        {"DEBUG=1\n[TAVRO1]\n", 0},
        {"[TAVRO1]\r\nDEBUG=1\r\n", 1},
        {"\xef\xbb\xbf[X]\n[TAVRO1]\nDEBUG=1", 1},
        {"[TAVRO1]\n;DEBUG=1\n", 0},
        {"[TAVRO1]\nDEBUG\n", 0},
        {std::string("[TAVRO1]\nDE\0BUG=1\nDEBUG=1\n", 26), 1},
        {"\x01\xff\xfe garbage [[[ ===\n]\n", 0},
    };
    for (const Case& c : cases) {
        write_file(box.prog_ini(), c.file);
        PlayerRun r = box.run({});
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.state["settings"]["DEBUG"], c.debug) << c.file;
    }
}

// A new file: the section and every key in the order they are written.
TEST_F(SettingsFile, ANewFileHoldsEveryKeyInOrder) {
    // SAVEINI=0 in the expected text is the -SAVEINI switch itself, saved with the rest. The
    // comparison is on text, so the order of the keys counts here, unlike in the comparisons of
    // settings objects.
    PlayerRun r = box.run({"-SAVEINI", "-DB", "-W3", "-SM"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(box.prog_ini()),
              "[TAVRO1]\nSAVEINI=0\nDEBUG=1\nFLIP=0\nUSEPCM=1\nMSGBOX=0\nLOOP=0\nHALFSIZE=1\n"
              "VSYNCWAIT=3\nGTYPE=0\nSYSPALUSE=0\nMENUTYPE=0\nDINPUTAD=0\nbutton0=S\nbutton1=R\n"
              "button2=E\nbutton3=T\nbutton4=F0\nbutton5=F9\nXPOS=0\nYPOS=0\n");
}

TEST_F(SettingsFile, AWriteReplacesValuesInPlaceAndKeepsEverythingElse) {
    write_file(box.prog_ini(),
               "; my settings\r\n[Other]\r\nDEBUG=7\r\n\r\n[tavro1]\r\n  debug = 0 \r\n"
               "saveini=0\r\nXPOS = 100\r\nYPOS=50\r\nmine=keep\r\nDEBUG=5\r\n"
               "button0=\"a\"\r\nGTYPE=9\r\n[Last]\r\nSAVEINI=1\r\n");
    PlayerRun r = box.run({"-DB", "-NOPCM"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first match, "  debug = 0 ", keeps its spelling and spacing up to the value and loses
    // the trailing blank; the duplicate DEBUG=5 stays. What is written is the value in effect: "a"
    // loses its quotes and GTYPE=9 becomes 0. Missing keys are added at the end of the section,
    // with the file's CRLF line ends.
    EXPECT_EQ(read_file(box.prog_ini()),
              "; my settings\r\n[Other]\r\nDEBUG=7\r\n\r\n[tavro1]\r\n  debug = 1\r\n"
              "saveini=0\r\nXPOS = 100\r\nYPOS=50\r\nmine=keep\r\nDEBUG=5\r\n"
              "button0=a\r\nGTYPE=0\r\nFLIP=0\r\nUSEPCM=0\r\nMSGBOX=0\r\nLOOP=0\r\nHALFSIZE=0\r\n"
              "VSYNCWAIT=1\r\nSYSPALUSE=0\r\nMENUTYPE=0\r\nDINPUTAD=0\r\nbutton1=R\r\n"
              "button2=E\r\nbutton3=T\r\nbutton4=F0\r\nbutton5=F9\r\n[Last]\r\nSAVEINI=1\r\n");
    // What was written is read back the same next time.
    const json first = r.state["settings"];
    r = box.run({});
    EXPECT_EQ(r.state["settings"], first);
}

TEST_F(SettingsFile, ThePositionWrittenIsTheWindows) {
    struct Case {
        const char* file;
        const char* written;
    };
    const Case cases[] = {
        {"[TAVRO1]\nSAVEINI=0\nXPOS=100\nYPOS=50\n", "XPOS=100\nYPOS=50\n"},
        {"[TAVRO1]\nSAVEINI=0\nXPOS=100\nYPOS=2000\n", "XPOS=100\nYPOS=0\n"},
        {"[TAVRO1]\nSAVEINI=0\nXPOS=-3\nYPOS=1016\n", "XPOS=0\nYPOS=1016\n"},
    };
    for (const Case& c : cases) {
        write_file(box.prog_ini(), c.file);
        box.run({});
        const std::string text = read_file(box.prog_ini());
        // The first 18 characters are the section line with its newline, 9, and "SAVEINI=0", 9, so
        // the head of the file must be unchanged.
        EXPECT_EQ(text.substr(0, 18), "[TAVRO1]\nSAVEINI=0");
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
    }
}

TEST_F(SettingsFile, TheModeChoiceIsWrittenAsItStarted) {
    struct Case {
        const char* gtype;
        bool second_path;
        const char* written;
        int video_mode;  // the driver that runs
        int checked;     // the Mode item checked
    };
    // The checked item is 200 plus the choice in effect. Choice 3 needs the second path; without
    // it the player runs as choice 0 and writes GTYPE=0, so the 3 in the file is lost. The driver
    // number is separate from the choice: 0 and 1 both run driver 1.
    const Case cases[] = {
        {"0", false, "GTYPE=0", 1, 200}, {"1", false, "GTYPE=1", 1, 201},
        {"2", false, "GTYPE=2", 3, 202}, {"3", false, "GTYPE=0", 1, 200},
        {"3", true, "GTYPE=3", 2, 203},  {"9", false, "GTYPE=0", 1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gtype) + (c.second_path ? " with the second path" : ""));
        write_file(box.prog_ini(), std::string("[TAVRO1]\nSAVEINI=0\nGTYPE=") + c.gtype + "\n");
        RunOptions o;
        if (c.second_path) o.own = {"--second-path"};
        PlayerRun r = box.run({}, o);
        EXPECT_EQ(r.state["video_mode"], c.video_mode);
        const json checks = r.state["menu_checks"];
        EXPECT_NE(std::find(checks.begin(), checks.end(), c.checked), checks.end()) << checks;
        // The four Mode items exclude one another, so the other three must be unchecked; further
        // ids in the list belong to other menus.
        for (int id : {200, 201, 202, 203}) {
            if (id == c.checked) continue;
            EXPECT_EQ(std::find(checks.begin(), checks.end(), id), checks.end()) << id;
        }
        EXPECT_NE(read_file(box.prog_ini()).find(std::string("\n") + c.written + "\n"),
                  std::string::npos);
    }
}

TEST_F(SettingsFile, SaveIniOneOrMissingWritesNothing) {
    for (const char* file :
         {"[TAVRO1]\nSAVEINI=1\nDEBUG=0\n", "[TAVRO1]\nDEBUG=0\n", "; only a comment\n"}) {
        write_file(box.prog_ini(), file);
        RunOptions o;
        // All three files start with DEBUG at 0, so the 1 seen at the end comes from command 109.
        // Switches and menu commands both change the running settings, and the file must still be
        // the same byte for byte.
        o.events = "5 command 109\n6 command 117\n7 command 202\n8 close\n";
        PlayerRun r = box.run({"-LP", "-W9"}, o);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.state["settings"]["DEBUG"], 1);  // changed by the menu
        EXPECT_EQ(read_file(box.prog_ini()), file);
    }
}

TEST_F(SettingsFile, ASwitchGivenOnceStaysWhenSavingIsOn) {
    write_file(box.prog_ini(), "[TAVRO1]\nSAVEINI=0\n");
    box.run({"-DB", "-W4"});
    PlayerRun r = box.run({});
    EXPECT_EQ(r.state["settings"]["DEBUG"], 1);
    EXPECT_EQ(r.state["settings"]["VSYNCWAIT"], 4);
    // -NOTSAVEINI keeps this run's changes out of the file.
    const std::string text = read_file(box.prog_ini());
    // If this run were saved, -NODB would turn DEBUG=1 in the file into 0, so an unchanged text
    // shows that the switch held back the write.
    box.run({"-NOTSAVEINI", "-NODB"});
    EXPECT_EQ(read_file(box.prog_ini()), text);
}

TEST_F(SettingsFile, MenuChecksFollowTheSettings) {
    struct Case {
        std::string file;
        std::vector<std::string> words;
        json checks;
    };
    // Item 118 is checked when USEPCM is 0, the reverse of the other flags. The rest is sums: 200
    // plus GTYPE and 221 plus MENUTYPE, so MENUTYPE=5 checks 226. Item 210 follows a nonzero
    // SYSPALUSE, negative ones too. The last case reaches the same seven flag items through
    // switches alone.
    const Case cases[] = {
        {"", {}, {200, 221}},
        {"USEPCM=0\nMENUTYPE=1\n", {}, {118, 200, 222}},
        {"DEBUG=1\nFLIP=1\nUSEPCM=0\nMSGBOX=1\nLOOP=1\nHALFSIZE=1\nDINPUTAD=1\nSYSPALUSE=1\n"
         "MENUTYPE=2\nGTYPE=2\n",
         {},
         {109, 117, 118, 119, 163, 164, 166, 202, 210, 223}},
        {"SYSPALUSE=-1\nMENUTYPE=5\n", {}, {200, 210, 226}},
        {"",
         {"-DB", "-FLIP", "-N", "-NOMB", "-LP", "-SM", "-J"},
         {109, 117, 118, 119, 163, 164, 166, 200, 221}},
    };
    for (const Case& c : cases) {
        write_file(box.prog_ini(), "[TAVRO1]\n" + c.file);
        PlayerRun r = box.run(c.words);
        // The whole list is compared, so an item checked by mistake fails as surely as a missing
        // one, and the ids must come in ascending order.
        EXPECT_EQ(r.state["menu_checks"], c.checks) << c.file;
    }
}

}  // namespace
