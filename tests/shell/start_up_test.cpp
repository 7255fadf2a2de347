// Start-up and the end of the window where no command line reaches: a
// full screen that cannot be had, a window that cannot be made, and what the
// option dialog is shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/input_options.h"
#include "config/settings.h"
#include "interpreter/interpreter.h"
#include "shell/dialogs.h"
#include "shell/menu_commands.h"
#include "shell/settings_file.h"
#include "shell/shell.h"
#include "support/engine_fixture.h"
#include "video/video.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own. A test writes the settings file first, then calls
// start(), since the shell reads its settings from that program directory as it starts. A result
// of -1 means the shell is up; the failed window gives 1 instead.
class StartUp : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // The process id and test name keep parallel runs and neighbouring tests out of each
        // other's files.
        dir = fs::temp_directory_path() /
              ("tavro_start_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "prog");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        reset_headless_engine();
    }
    void TearDown() override {
        // A test may have installed its own platform table, which would otherwise stay in use for
        // the next test.
        platform_use(&HEADLESS_PLATFORM);
        fs::remove_all(dir);
    }

    fs::path ini() const { return dir / "prog" / "TAVRO.ini"; }
    void write_ini(const std::string& text) const { std::ofstream(ini()) << text; }
    std::string read_ini() const {
        std::ifstream in(ini());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int start(const std::vector<std::string>& words = {}) const {
        std::vector<std::string> args = {"tavro"};
        args.insert(args.end(), words.begin(), words.end());
        ShellOptions o;
        o.program_dir = (dir / "prog").string();
        o.seed = 0;
        return shell_start(args, o);
    }
};

TEST_F(StartUp, AFullScreenChoiceThatFailsIsRecordedAsAutodetect) {
    write_ini("[TAVRO1]\nSAVEINI=0\nGTYPE=1\n");
    headless.screen.available = false;
    ASSERT_EQ(start(), -1);
    // The setting holds a menu command id, the file that id less 200: GTYPE=1 asks for 201, and
    // the fallback 200 is saved as GTYPE=0.
    EXPECT_EQ(settings.GTYPE, CMD_AUTODETECT);
    EXPECT_EQ(video.current_mode, MODE_DIB);  // past the second path, which is not there
    EXPECT_TRUE(headless.window.checked.count(CMD_AUTODETECT));
    EXPECT_FALSE(headless.window.checked.count(CMD_DIRECTDRAW));
    EXPECT_EQ(shell_finish(), 0);
    EXPECT_NE(read_ini().find("\nGTYPE=0\n"), std::string::npos) << read_ini();
}

TEST_F(StartUp, AWindowThatCannotBeMadeEndsWithOne) {
    // Static because platform_use gets its address, which must outlive the test body until
    // TearDown switches back.
    static Platform no_window = HEADLESS_PLATFORM;
    no_window.window_create = [](const WindowSpec&) { return 0; };
    platform_use(&no_window);
    // SAVEINI=0 does not by itself prevent the write: the full-screen test has it too, and its
    // GTYPE still changes in the file.
    write_ini("[TAVRO1]\nSAVEINI=0\nDEBUG=0\n");
    const std::string before = read_ini();
    EXPECT_EQ(start({"-DB"}), 1);
    EXPECT_EQ(shell_finish(), 0);
    EXPECT_EQ(read_ini(), before);  // no window was destroyed, so nothing was written
}

TEST_F(StartUp, TheOptionDialogShowsTheLastText) {
    ASSERT_EQ(start({"game.qls", "-z3"}), -1);
    // One answer for each of the three dialog runs, in order; the bool is true for OK and false
    // for Cancel.
    headless.dialog_answers = {{0, true, "-a7"}, {0, false, ""}, {0, false, ""}};
    run_option_dialog();
    EXPECT_EQ(headless.last_option_dialog_text, "-z3 ");
    EXPECT_EQ(shell.option_text, "-a7");
    run_option_dialog();  // Cancel
    EXPECT_EQ(headless.last_option_dialog_text, "-a7");
    EXPECT_EQ(option_value(0), 7);
    // The reset clears the parsed tables but leaves shell.option_text, so the next dialog still
    // offers "-a7".
    run_command(CMD_RESET_OPTIONS);
    EXPECT_EQ(option_given(0), 0);
    run_option_dialog();
    EXPECT_EQ(headless.last_option_dialog_text, "-a7");
    EXPECT_EQ(shell.option_text, "-a7");
    EXPECT_EQ(option_given(0), 0);  // Cancel keeps the cleared tables
    shell_finish();
}

}  // namespace
