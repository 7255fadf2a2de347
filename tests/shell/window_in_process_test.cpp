// The shell run inside the test on the headless platform, for what a
// command line cannot bring about or the state report does not show: a
// full screen that cannot be entered (the open, To Hed, Continue, the
// hand-over and the re-display after a mode switch), a system without a
// full screen, and the system palette taken and given back with the focus.
// A run goes in phases: each `close` in the event script ends one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "config/settings.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "package/loader.h"
#include "picture/palette.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"
#include "support/engine_fixture.h"
#include "support/test_name.h"
#include "video/video.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

constexpr uint32_t ENTER_FAILS = 0x88760091;
const std::string FAILED_ENTER = "Direct Draw Init Failed (88760091)\n";
const std::string SECONDS_FOREVER = "[:tc:t60:+@0,1:]\\";
const std::string ONE_SECOND = "t60:=@0,1\\";

class ShellInProcess : public ::testing::Test {
protected:
    fs::path dir;
    fs::path previous_dir;

    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              test_name(std::string("window_in_process_") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                        std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "program");
        fs::create_directories(dir / "config");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        // Command-line names are given relative to the test's directory: a
        // word beginning with '/' is a switch.
        previous_dir = fs::current_path();
        fs::current_path(dir);
        reset_headless_engine();
        headless.joystick_present = true;
    }
    void TearDown() override {
        if (shell.window_exists) shell_finish();
        engine_reset();
        fs::current_path(previous_dir);
        fs::remove_all(dir);
    }

    // A name as the dialogs and dropped files give it.
    std::string path(const std::string& name) const { return (dir / name).string(); }

    void package(const std::string& name, const std::string& script) const {
        std::ofstream(dir / name, std::ios::binary) << "QLORN 1.31\r\n.\r\n.\r\n.\r\n" << script;
    }
    void settings_file(const V& lines) const {
        std::ofstream out(dir / "program" / "TAVRO.ini", std::ios::binary);
        out << "[TAVRO1]\r\n";
        for (const std::string& line : lines) out << line << "\r\n";
    }

    // Starts the player with `words` after the program name and the event
    // script `events`; runs to the first close.
    void start(const V& words, const std::string& events) {
        std::string error;
        ASSERT_TRUE(headless_load_events(events, &error)) << error;
        V args = {"tavro"};
        args.insert(args.end(), words.begin(), words.end());
        ShellOptions options;
        options.program_dir = (dir / "program").string();
        options.seed = 0;
        ASSERT_EQ(shell_start(args, options), -1);
        next_phase();
    }
    // Runs on to the next close in the event script.
    void next_phase() {
        shell_run();
        shell.close_requested = false;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const RecordedMessage& m : headless.messages) out.push_back(m.text);
        return out;
    }
    bool checked(int id) const { return headless.window.checked.count(id) != 0; }
    V pending() const { return V(shell.PendingPackages.begin(), shell.PendingPackages.end()); }
};

// A name from the open dialog that cannot be started now is queued.
TEST_F(ShellInProcess, OpenFileQueuesANameThatCannotStartNow) {
    package("a.qls", SECONDS_FOREVER);
    settings_file({"MSGBOX=1"});
    headless.screen.fail_enter = ENTER_FAILS;
    start({}, "100 open-dialog " + path("a.qls") + "\n100 command 100\n200 close\n");
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_EQ(pending(), V{path("a.qls")});
    EXPECT_EQ(texts(), V{FAILED_ENTER});
    EXPECT_EQ(loader.package_ready, 1);  // loaded, not started
    EXPECT_EQ(video.driver_state, DRIVER_READY);
    EXPECT_EQ(headless.cursor, CursorShape::ARROW);
}

// A dropped name that cannot start stays at the head of the queue and
// opens when names arrive once the display can be had.
TEST_F(ShellInProcess, DroppedNameThatCannotStartStaysAtTheHead) {
    package("a.qls", SECONDS_FOREVER);
    package("b.qls", SECONDS_FOREVER);
    settings_file({"MSGBOX=1"});
    headless.screen.fail_enter = ENTER_FAILS;
    start({}, "100 drop " + path("a.qls") + "\n200 close\n300 instance " + path("b.qls") +
                  "\n400 close\n");
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_EQ(pending(), V{path("a.qls")});
    headless.screen.fail_enter = 0;
    next_phase();
    EXPECT_FALSE(interpreter.stopped);
    EXPECT_EQ(loader.package_name, path("a.qls"));
    EXPECT_EQ(pending(), V{path("b.qls")});
    EXPECT_EQ(video.driver_state, DRIVER_SHOWING);
}

// To Hed while stopped stays stopped when the display cannot be had;
// Continue goes on without it.
TEST_F(ShellInProcess, ToHedAndContinueWhenTheDisplayCannotBeHad) {
    package("a.qls", SECONDS_FOREVER);
    settings_file({"MSGBOX=1"});
    start({"a.qls"},
          "1500 key-down 27\n1550 key-up 27\n1600 close\n"
          "1700 command 160\n1800 close\n"
          "1900 command 162\n2000 close\n");
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_EQ(video.driver_state, DRIVER_READY);

    headless.screen.fail_enter = ENTER_FAILS;
    next_phase();
    EXPECT_TRUE(interpreter.stopped) << "To Hed";
    EXPECT_EQ(texts(), V{FAILED_ENTER});

    next_phase();
    EXPECT_FALSE(interpreter.stopped) << "Continue";
    EXPECT_EQ(video.driver_state, DRIVER_READY);
    EXPECT_EQ(texts(), (V{FAILED_ENTER, FAILED_ENTER}));
}

// The hand-over's "Complete!" box gives the display back; when it cannot
// be taken again the package waits at the head of the queue.
TEST_F(ShellInProcess, HandOverWhoseDisplayCannotBeTakenAgainKeepsTheName) {
    package("a.qls", ONE_SECOND);
    package("b.qls", ONE_SECOND);
    start({"a.qls", "b.qls"}, "500 close\n1500 close\n");
    EXPECT_FALSE(interpreter.stopped);
    headless.screen.fail_enter = ENTER_FAILS;
    next_phase();
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_EQ(pending(), V{"b.qls"});
    EXPECT_EQ(loader.package_name, "b.qls");
    EXPECT_EQ(loader.queue_handover, 0);
    EXPECT_EQ(video.driver_state, DRIVER_READY);
    EXPECT_EQ(texts(), (V{"Complete!", "Complete!", FAILED_ENTER}));
}

// After a mode switch a running script needs the display again; when the
// new driver cannot give it, the script stops with the message.
TEST_F(ShellInProcess, ReDisplayFailureStopsTheScript) {
    package("a.qls", SECONDS_FOREVER);
    for (int command : {201, 200}) {
        settings_file({"MSGBOX=1", "GTYPE=2"});
        headless.screen.fail_enter = ENTER_FAILS;
        start({"a.qls"}, "500 command " + std::to_string(command) + "\n600 close\n");
        EXPECT_TRUE(interpreter.stopped) << command;
        EXPECT_EQ(video.current_mode, MODE_DIRECTDRAW) << command;
        EXPECT_TRUE(checked(command)) << command;
        EXPECT_FALSE(checked(202)) << command;
        ASSERT_EQ(headless.messages.size(), 2u) << command;
        EXPECT_EQ(headless.messages[0].text, FAILED_ENTER);
        EXPECT_EQ(headless.messages[1].caption, "TAVRO");
        EXPECT_EQ(headless.messages[1].text, "デバイスの初期化に失敗～／致命的エラー");
        EXPECT_EQ(video.driver_state, DRIVER_READY);
        shell_finish();
        reset_headless_engine();
        headless.joystick_present = true;
    }
}

// A system without a full screen: Autodetect moves on to WinG (with the
// second path) or DIB, and a DirectDraw choice falls back to Autodetect.
struct NoFullScreenCase {
    const char* what;
    const char* gtype;
    bool second_path;
    const char* events;  // while a.qls runs
    int video_mode;
    int checked;
};

class NoFullScreen : public ShellInProcess,
                     public ::testing::WithParamInterface<NoFullScreenCase> {};

TEST_P(NoFullScreen, AutodetectMovesOnAndAFailedChoiceLeavesTheMode) {
    const NoFullScreenCase& c = GetParam();
    package("a.qls", SECONDS_FOREVER);
    settings_file({"MSGBOX=1", "SAVEINI=0", c.gtype});
    headless.screen.available = false;
    headless.second_path = c.second_path;
    start({"a.qls"}, std::string(c.events) + "1500 close\n");
    EXPECT_EQ(video.current_mode, c.video_mode);
    for (int id = 200; id <= 203; ++id) EXPECT_EQ(checked(id), id == c.checked) << id;
    EXPECT_EQ(settings.GTYPE, c.checked);
    EXPECT_TRUE(headless.messages.empty());
    EXPECT_FALSE(interpreter.stopped);
    EXPECT_EQ(video.driver_state, DRIVER_SHOWING);
    EXPECT_EQ(expressions.variables[0], 1);
    shell_finish();
    std::ifstream in(dir / "program" / "TAVRO.ini");
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(file.find("GTYPE=" + std::to_string(c.checked - 200) + "\r\n"), std::string::npos)
        << file;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoFullScreen,
    ::testing::Values(
        NoFullScreenCase{"Autodetect", "GTYPE=0", false, "", MODE_DIB, 200},
        NoFullScreenCase{"Autodetect with the second path", "GTYPE=0", true, "", MODE_WING, 200},
        NoFullScreenCase{"DirectDraw at the start", "GTYPE=1", false, "", MODE_DIB, 200},
        NoFullScreenCase{"DirectDraw from the menu", "GTYPE=2", false, "500 command 201\n",
                         MODE_DIB, 202},
        NoFullScreenCase{"Autodetect from the menu", "GTYPE=2", false, "500 command 200\n",
                         MODE_DIB, 200},
        NoFullScreenCase{"Autodetect from the menu to WinG", "GTYPE=2", true, "500 command 200\n",
                         MODE_WING, 200}),
    [](const auto& info) { return test_name(info.param.what); });

// The system palette: taken while a window-driver script shows with Use
// System Pal on and the window has the focus, given back otherwise.
struct PaletteCase {
    const char* what;
    const char* settings;  // SYSPALUSE and GTYPE
    const char* events;    // a.qls starts at 0 and runs
    int taken;
};

class SystemPalette : public ShellInProcess, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(SystemPalette, FollowsTheFocusAndTheSetting) {
    const PaletteCase& c = GetParam();
    package("a.qls", SECONDS_FOREVER);
    std::string line = c.settings;
    const size_t blank = line.find(' ');
    settings_file({"MSGBOX=1", line.substr(0, blank), line.substr(blank + 1)});
    start({"a.qls"}, std::string(c.events) + "1500 close\n");
    EXPECT_EQ(palettes.system_palette_taken, c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemPalette,
    ::testing::Values(
        PaletteCase{"DIB showing", "SYSPALUSE=1 GTYPE=2", "", 1},
        PaletteCase{"WinG is not there, so Autodetect", "SYSPALUSE=1 GTYPE=3", "", 0},
        PaletteCase{"setting off", "SYSPALUSE=0 GTYPE=2", "", 0},
        PaletteCase{"full screen", "SYSPALUSE=1 GTYPE=1", "", 0},
        PaletteCase{"focus lost", "SYSPALUSE=1 GTYPE=2", "500 deactivate\n", 0},
        PaletteCase{"focus lost and back", "SYSPALUSE=1 GTYPE=2", "500 deactivate\n600 activate\n",
                    1},
        PaletteCase{"script ended", "SYSPALUSE=1 GTYPE=2", "500 key-down 27\n", 0},
        PaletteCase{"focus back while stopped", "SYSPALUSE=1 GTYPE=2",
                    "500 key-down 27\n600 deactivate\n700 activate\n", 0},
        PaletteCase{"switched off while running", "SYSPALUSE=1 GTYPE=2", "500 command 210\n", 0},
        PaletteCase{"switched on while running", "SYSPALUSE=0 GTYPE=2", "500 command 210\n", 1},
        PaletteCase{"switched on while stopped", "SYSPALUSE=0 GTYPE=2",
                    "500 key-down 27\n600 command 210\n", 0},
        PaletteCase{"switched on, then To Hed", "SYSPALUSE=0 GTYPE=2",
                    "500 key-down 27\n600 command 210\n700 command 160\n", 1}),
    [](const auto& info) { return test_name(info.param.what); });

}  // namespace
