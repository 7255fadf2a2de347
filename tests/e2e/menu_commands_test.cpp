// The menu commands through whole runs: the open dialog, the option dialog
// and its reset, the toggles with their check marks, Small size, To Hed,
// pause and Continue, About, Quit, the Mode commands and Use System Pal.
#include "e2e/window_harness.h"

namespace {

using namespace window_e2e;
using V = std::vector<std::string>;

class MenuCommands : public PlayerTest {};

// Open file: only while stopped; the chosen file opens at once.
struct OpenCase {
    const char* what;
    const char* command_line;
    const char* events;
    bool running;
    const char* package;  // running or last loaded ("" when none was)
    std::vector<std::string> pending;
};

class OpenFile : public PlayerTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFile, OpensTheChosenFileOnlyWhileStopped) {
    const OpenCase& c = GetParam();
    package("a.qls", SECONDS_FOREVER);
    package("b.qls", SECONDS_FOREVER);
    const PlayResult r = play_with(DIB, c.command_line, c.events);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["stopped"], !c.running);
    EXPECT_EQ(r.state["package_name"], c.package);
    EXPECT_EQ(r.pending(), c.pending);
    if (c.running) {
        EXPECT_EQ(r.state["current_file"], c.package);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFile,
    ::testing::Values(
        OpenCase{"chosen while stopped", "", "100 open-dialog b.qls\n100 command 100\n600 close\n",
                 true, "b.qls", V{}},
        OpenCase{"cancelled", "", "100 open-dialog-cancel\n100 command 100\n600 close\n", false, "",
                 V{}},
        OpenCase{"no answer waiting", "", "100 command 100\n600 close\n", false, "", V{}},
        // While a.qls runs the dialog is not shown: the answer waits for the
        // next dialog, after Escape.
        OpenCase{"while running", "a.qls",
                 "100 open-dialog b.qls\n100 command 100\n800 key-down 27\n900 command 100\n"
                 "1400 close\n",
                 true, "b.qls", V{}},
        OpenCase{"while running, before Escape", "a.qls",
                 "100 open-dialog b.qls\n100 command 100\n700 close\n", true, "a.qls", V{}},
        // A load that fails has been reported; the name is not queued.
        OpenCase{"a file that does not open", "",
                 "100 open-dialog missing.qls\n100 command 100\n600 close\n", false, "", V{}}),
    [](const auto& info) { return test_name(info.param.what); });

TEST_F(MenuCommands, OpenFileThatDoesNotLoadIsReported) {
    const PlayResult r = play_with(DIB, "", "100 open-dialog missing.qls\n100 command 100\n");
    EXPECT_EQ(r.texts(), V{"Cannot open input file (missing.qls)\n"});
    EXPECT_EQ(r.state["package_ready"], 0);
}

// The option dialog: OK parses the new text, Cancel keeps the old one, and
// the reset command clears the letters but keeps the text. To Hed at
// 1600 ms lets the script read the options again.
struct OptionCase {
    const char* what;
    const char* events;  // before To Hed at 1600 ms
    const char* option_text;
    int a, b;  // the values of options a and b the restarted script reads
};

class OptionCommands : public PlayerTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionCommands, SetOrKeepTheInputOptions) {
    const OptionCase& c = GetParam();
    package("opt.qls", "=@0,O2a:=@1,O2b:t60\\");
    const PlayResult r =
        play_with(DIB, "opt.qls -a5", std::string(c.events) + "1600 command 160\n1700 close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["option_text"], c.option_text);
    EXPECT_FALSE(r.state["stopped"]);
    EXPECT_EQ(r.variable(0), c.a);
    EXPECT_EQ(r.variable(1), c.b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionCommands,
    ::testing::Values(OptionCase{"nothing", "", "-a5 ", 5, 0},
                      OptionCase{"OK", "1500 dialog-ok -b7\n1500 command 115\n", "-b7", 0, 7},
                      OptionCase{"Cancel", "1500 dialog-cancel\n1500 command 115\n", "-a5 ", 5, 0},
                      OptionCase{"no answer", "1500 command 115\n", "-a5 ", 5, 0},
                      OptionCase{"reset", "1500 command 116\n", "-a5 ", 0, 0},
                      // The About box takes the answer that was waiting, so the option
                      // dialog after it finds none and is cancelled.
                      OptionCase{"About first",
                                 "1400 dialog-ok -b7\n1500 command 103\n1550 command 115\n", "-a5 ",
                                 5, 0}),
    [](const auto& info) { return test_name(info.param.what); });

// The toggles: each flips its setting and sets its check mark, from either
// starting value. Not Use PCM is checked while USEPCM is 0.
struct ToggleCase {
    int id;
    const char* key;
    int value_after_one;  // from the built-in value
    bool checked_when_one;
};

class Toggles : public PlayerTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(Toggles, FlipTheSettingAndItsCheckMark) {
    const ToggleCase& c = GetParam();
    const std::string once = "100 command " + std::to_string(c.id) + "\n";
    for (int times : {1, 2}) {
        std::string events;
        for (int i = 0; i < times; ++i) events += once;
        settings_file({});  // every key at its default for a missing key
        const PlayResult r = play("", events);
        ASSERT_EQ(r.status, 0);
        const int expected = times == 1 ? c.value_after_one : 1 - c.value_after_one;
        EXPECT_EQ(r.setting(c.key), expected) << times << " toggles";
        EXPECT_EQ(r.checked(c.id), (expected == 1) == c.checked_when_one) << times << " toggles";
    }
    // From the other starting value, given by the settings file.
    settings_file({std::string(c.key) + "=" + std::to_string(c.value_after_one)});
    const PlayResult r = play("", once);
    EXPECT_EQ(r.setting(c.key), 1 - c.value_after_one);
    EXPECT_EQ(r.checked(c.id), (1 - c.value_after_one == 1) == c.checked_when_one);
}

INSTANTIATE_TEST_SUITE_P(
    Items, Toggles,
    ::testing::Values(ToggleCase{109, "DEBUG", 1, true}, ToggleCase{117, "FLIP", 1, true},
                      ToggleCase{118, "USEPCM", 0, false}, ToggleCase{163, "MSGBOX", 1, true},
                      ToggleCase{164, "LOOP", 1, true}, ToggleCase{166, "HALFSIZE", 1, true},
                      ToggleCase{119, "DINPUTAD", 1, true}),
    [](const auto& info) { return std::string(info.param.key); });

// Small size resizes the window of a running window-driver script at once.
struct SmallSizeCase {
    const char* what;
    const Driver* driver;
    bool with_package;
    int toggles;
    int client_width, client_height;
};

class SmallSize : public PlayerTest, public ::testing::WithParamInterface<SmallSizeCase> {};

TEST_P(SmallSize, FitsTheWindowWhileAScriptRuns) {
    const SmallSizeCase& c = GetParam();
    package("forever.qls", SECONDS_FOREVER);
    std::string events;
    for (int i = 0; i < c.toggles; ++i) events += std::to_string(500 + 100 * i) + " command 166\n";
    const PlayResult r =
        play_with(*c.driver, c.with_package ? "forever.qls" : "", events + "1000 close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.setting("HALFSIZE"), c.toggles % 2);
    EXPECT_EQ(r.state["window"]["client_width"], c.client_width);
    EXPECT_EQ(r.state["window"]["client_height"], c.client_height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallSize,
    ::testing::Values(SmallSizeCase{"DIB running", &DIB, true, 1, 320, 240},
                      SmallSizeCase{"DIB running twice", &DIB, true, 2, 640, 480},
                      SmallSizeCase{"WinG running", &WING, true, 1, 320, 240},
                      SmallSizeCase{"DirectDraw running", &DIRECTDRAW, true, 1, 320, 240},
                      SmallSizeCase{"DIB stopped", &DIB, false, 2, 320, 240}),
    [](const auto& info) { return test_name(info.param.what); });

TEST_F(MenuCommands, SmallSizeSetAtTheStartGivesAHalfSizeWindow) {
    package("forever.qls", SECONDS_FOREVER);
    const PlayResult r = play_with(DIB, "-SM forever.qls", "500 command 166\n1000 close\n");
    EXPECT_EQ(r.setting("HALFSIZE"), 0);
    EXPECT_EQ(r.state["window"]["client_width"], 640);
}

// To Hed, pause and Continue against the script clock of CLOCK_MARKS
// (variable k set at k + 1 s of script time).
struct ClockCase {
    const char* what;
    const Driver* driver;
    const char* events;
    int close_ms;
    bool running;
    std::vector<int> marks;  // variables 0..3 at the end
};

class ScriptClock : public PlayerTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ScriptClock, RestartsPausesAndResumes) {
    const ClockCase& c = GetParam();
    package("marks.qls", CLOCK_MARKS);
    const PlayResult r = play_with(*c.driver, "marks.qls",
                                   std::string(c.events) + std::to_string(c.close_ms) + " close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["stopped"], !c.running);
    std::vector<int> marks;
    for (int k = 0; k < 4; ++k) marks.push_back(r.variable(k));
    EXPECT_EQ(marks, c.marks);
}

using M = std::vector<int>;
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptClock,
    ::testing::Values(ClockCase{"untouched", &DIRECTDRAW, "", 2300, true, M{1, 1, 0, 0}},
                      // To Hed while running: variables cleared, the clock restarted.
                      ClockCase{"To Hed while running", &DIRECTDRAW, "1500 command 160\n", 2300,
                                true, M{0, 0, 0, 0}},
                      ClockCase{"To Hed while running, later", &DIB, "1500 command 160\n", 2600,
                                true, M{1, 0, 0, 0}},
                      // To Hed after the end starts the script again.
                      ClockCase{"To Hed after the end", &DIRECTDRAW, "4500 command 160\n", 5600,
                                true, M{1, 0, 0, 0}},
                      ClockCase{"To Hed after the end in DIB", &DIB, "4500 command 160\n", 5600,
                                true, M{1, 0, 0, 0}},
                      // Pause stops the script where it is.
                      ClockCase{"pause", &DIRECTDRAW, "500 command 161\n", 2800, false,
                                M{0, 0, 0, 0}},
                      ClockCase{"pause after the first mark", &DIB, "1500 command 161\n", 3500,
                                false, M{1, 0, 0, 0}},
                      // Continue goes on with the script clock where the pause left it:
                      // paused at 0.5 s, resumed at 2000 ms, the clock reads 1.3 s at 2800 ms.
                      ClockCase{"pause and Continue", &DIRECTDRAW,
                                "500 command 161\n2000 command 162\n", 2800, true, M{1, 0, 0, 0}},
                      ClockCase{"pause and Continue in DIB", &DIB,
                                "500 command 161\n2000 command 162\n", 2800, true, M{1, 0, 0, 0}},
                      ClockCase{"pause and Continue, later", &DIRECTDRAW,
                                "500 command 161\n2000 command 162\n", 3400, true, M{1, 0, 0, 0}},
                      ClockCase{"pause and Continue, second mark", &DIRECTDRAW,
                                "500 command 161\n2000 command 162\n", 3600, true, M{1, 1, 0, 0}},
                      // Continue while running restarts the clock.
                      ClockCase{"Continue while running", &DIRECTDRAW, "800 command 162\n", 1500,
                                true, M{0, 0, 0, 0}},
                      ClockCase{"Continue while running, later", &DIRECTDRAW, "800 command 162\n",
                                1900, true, M{1, 0, 0, 0}},
                      // After Escape Continue goes on from the instruction where the
                      // script stopped, with the clock from Continue on (nothing paused).
                      ClockCase{"Continue after Escape", &DIRECTDRAW,
                                "1500 key-down 27\n1550 key-up 27\n2000 command 162\n", 3900, true,
                                M{1, 0, 0, 0}},
                      ClockCase{"Continue after Escape, later", &DIRECTDRAW,
                                "1500 key-down 27\n1550 key-up 27\n2000 command 162\n", 4100, true,
                                M{1, 1, 0, 0}},
                      ClockCase{"Escape without Continue", &DIRECTDRAW,
                                "1500 key-down 27\n1550 key-up 27\n", 4100, false, M{1, 0, 0, 0}}),
    [](const auto& info) { return test_name(info.param.what); });

TEST_F(MenuCommands, ToHedAndContinueDoNothingBeforeAPackage) {
    const PlayResult r =
        play_with(DIRECTDRAW, "", "100 command 160\n200 command 162\n300 command 161\n400 close\n");
    EXPECT_TRUE(r.state["stopped"]);
    EXPECT_EQ(r.state["package_ready"], 0);
    EXPECT_EQ(r.state["driver_state"], 1);
}

// Pause leaves sound and display as they are; the window is put back at
// its position and title size.
struct PauseCase {
    const Driver* driver;
    const char* show;
    const char* cursor;
};

class Pause : public PlayerTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(Pause, LeavesTheDisplayTaken) {
    const PauseCase& c = GetParam();
    package("forever.qls", SECONDS_FOREVER);
    const PlayResult r = play_with(*c.driver, "forever.qls", "500 command 161\n1000 close\n",
                                   {"XPOS=40", "YPOS=30"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.state["stopped"]);
    EXPECT_EQ(r.state["driver_state"], 2);
    EXPECT_EQ(r.state["window"]["show"], c.show);
    EXPECT_EQ(r.state["window"]["x"], 40);
    EXPECT_EQ(r.state["window"]["y"], 30);
    EXPECT_EQ(r.state["window"]["client_width"], 320);
    EXPECT_EQ(r.state["window"]["client_height"], 240);
    EXPECT_EQ(r.state["cursor"], c.cursor);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Pause,
                         ::testing::Values(PauseCase{&DIB, "normal", "arrow"},
                                           PauseCase{&DIRECTDRAW, "fullscreen", "hidden"}),
                         [](const auto& info) { return test_name(info.param.driver->name); });

TEST_F(MenuCommands, QuitClosesTheWindow) {
    package("forever.qls", SECONDS_FOREVER);
    const PlayResult r = play_with(DIB, "forever.qls", "500 command 101\n1000 command 164\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["clock_ms"], 500);
    EXPECT_EQ(r.setting("LOOP"), 0);
    EXPECT_FALSE(r.state["stopped"]);  // the report is taken before the window's end
}

// The Mode commands: a fixed choice moves the check mark only when its
// driver starts; Autodetect always takes the mark; a running script gets
// the display again from the new driver.
struct ModeCase {
    const char* what;
    const Driver* start;
    const char* own;
    int command;
    int video_mode;
    int checked;  // the one Mode item checked afterwards
};

class ModeCommands : public PlayerTest,
                     public ::testing::WithParamInterface<std::tuple<ModeCase, bool>> {};

TEST_P(ModeCommands, SwitchDriversAndMoveTheCheckMark) {
    const auto& [c, running] = GetParam();
    package("red.qls", "dpal5,200,40,10:box0,0,319,199,5:" + SECONDS_FOREVER);
    const std::string events = "500 command " + std::to_string(c.command) + "\n1500 close\n";
    const PlayResult r = play_with(*c.start, running ? "red.qls" : "", events, {}, c.own);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["video_mode"], c.video_mode);
    for (int id = 200; id <= 203; ++id) EXPECT_EQ(r.checked(id), id == c.checked) << id;
    EXPECT_EQ(r.setting("GTYPE"), c.checked - 200);
    EXPECT_TRUE(r.texts().empty()) << ::testing::PrintToString(r.texts());
    EXPECT_EQ(r.state["stopped"], !running);
    EXPECT_EQ(r.state["driver_state"], running ? 2 : 1);
    const bool full_screen = running && c.video_mode == 1;
    EXPECT_EQ(r.state["window"]["show"], full_screen ? "fullscreen" : "normal");
    EXPECT_EQ(r.state["cursor"], full_screen ? "hidden" : "arrow");
    EXPECT_EQ(r.state["window"]["client_width"], running && c.video_mode != 1 ? 640 : 320);
    if (running) {
        // The picture is carried over to the new driver.
        const PlayResult unswitched = play_with(*c.start, "red.qls", "1500 close\n", {}, c.own);
        EXPECT_EQ(r.state["frame_sha256"], unswitched.state["frame_sha256"]);
        EXPECT_EQ(r.variable(0), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeCommands,
    ::testing::Combine(
        ::testing::Values(ModeCase{"DIB to WinG without the second path", &DIB, "", 203, 3, 202},
                          ModeCase{"DIB to WinG", &DIB, "--second-path", 203, 2, 203},
                          ModeCase{"DIB to DirectDraw", &DIB, "", 201, 1, 201},
                          ModeCase{"DIB to Autodetect", &DIB, "", 200, 1, 200},
                          ModeCase{"WinG to DIB", &WING, "", 202, 3, 202},
                          ModeCase{"DirectDraw to DIB", &DIRECTDRAW, "", 202, 3, 202},
                          ModeCase{"DirectDraw to WinG without the second path", &DIRECTDRAW, "",
                                   203, 1, 201},
                          ModeCase{"DirectDraw to Autodetect", &DIRECTDRAW, "", 200, 1, 200},
                          ModeCase{"DirectDraw to DirectDraw", &DIRECTDRAW, "", 201, 1, 201},
                          ModeCase{"DIB to DIB", &DIB, "", 202, 3, 202}),
        ::testing::Bool()),
    [](const auto& info) {
        return test_name(std::string(std::get<0>(info.param).what) +
                         (std::get<1>(info.param) ? " running" : " stopped"));
    });

TEST_F(MenuCommands, AutodetectFromAFixedModeUnchecksIt) {
    const PlayResult r = play_with(DIRECTDRAW, "", "500 command 202\n600 command 200\n");
    EXPECT_EQ(r.state["video_mode"], 1);
    EXPECT_TRUE(r.checked(200));
    EXPECT_FALSE(r.checked(201));
    EXPECT_FALSE(r.checked(202));
}

// Use System Pal flips SYSPALUSE and its check mark.
TEST_F(MenuCommands, UseSystemPalTogglesItsSettingAndCheckMark) {
    package("forever.qls", SECONDS_FOREVER);
    for (const char* start : {"SYSPALUSE=0", "SYSPALUSE=1"}) {
        for (const char* line : {"", "forever.qls"}) {
            const PlayResult once = play_with(DIB, line, "500 command 210\n1000 close\n", {start});
            const int after = start[10] == '0' ? 1 : 0;
            EXPECT_EQ(once.setting("SYSPALUSE"), after) << start << " " << line;
            EXPECT_EQ(once.checked(210), after == 1) << start << " " << line;
            const PlayResult twice =
                play_with(DIB, line, "500 command 210\n600 command 210\n1000 close\n", {start});
            EXPECT_EQ(twice.setting("SYSPALUSE"), 1 - after) << start << " " << line;
            EXPECT_EQ(twice.checked(210), after == 0) << start << " " << line;
        }
    }
}

// The id is compared whole: a word whose low half names a command (0x10065
// is Quit's 101, 0x100A1 CMD_PAUSE's 161) is no command.
TEST_F(MenuCommands, UnknownCommandIdsDoNothing) {
    package("forever.qls", SECONDS_FOREVER);
    const PlayResult r = play_with(DIB, "forever.qls",
                                   "500 command 0\n600 command 102\n700 command 224\n"
                                   "800 command 65536\n900 command 0x10065\n"
                                   "1000 command 0x100A1\n1500 close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["clock_ms"], 1500);
    EXPECT_FALSE(r.state["stopped"]);
    EXPECT_EQ(r.variable(0), 1);
    EXPECT_TRUE(r.texts().empty());
}

}  // namespace
