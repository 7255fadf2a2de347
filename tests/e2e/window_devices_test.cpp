// The window's devices: the video driver that start-up chooses by the
// GTYPE setting (a fixed choice that fails falls back to Autodetect and is
// recorded so), and the end of the window, which writes the settings with
// the window's position unless SAVEINI says not to.
#include "e2e/window_harness.h"

namespace {

using namespace window_e2e;

class WindowDevices : public PlayerTest {};

struct StartCase {
    const char* gtype_line;  // "" for none
    const char* own;
    int video_mode;
    int checked;  // the one Mode item checked
};

class StartDevices : public PlayerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartDevices, ChooseTheDriverOfTheModeSetting) {
    const StartCase& c = GetParam();
    std::vector<std::string> lines = {"SAVEINI=0"};
    if (*c.gtype_line) lines.push_back(c.gtype_line);
    settings_file(lines);
    const PlayResult r = play("", "100 close\n", c.own);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["video_mode"], c.video_mode);
    EXPECT_EQ(r.state["driver_state"], 1);
    for (int id = 200; id <= 203; ++id) EXPECT_EQ(r.checked(id), id == c.checked) << id;
    EXPECT_TRUE(r.texts().empty()) << ::testing::PrintToString(r.texts());
    // The choice as recorded, also in the file written at the end.
    EXPECT_EQ(r.setting("GTYPE"), c.checked - 200);
    EXPECT_EQ(ini_value(r.settings_file, "GTYPE"), std::to_string(c.checked - 200));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartDevices,
    ::testing::Values(StartCase{"", "", 1, 200}, StartCase{"GTYPE=0", "", 1, 200},
                      StartCase{"GTYPE=1", "", 1, 201}, StartCase{"GTYPE=2", "", 3, 202},
                      StartCase{"GTYPE=3", "--second-path", 2, 203},
                      // Without the second path WinG cannot start: Autodetect.
                      StartCase{"GTYPE=3", "", 1, 200}, StartCase{"GTYPE=4", "", 1, 200},
                      StartCase{"GTYPE=-1", "", 1, 200},
                      StartCase{"GTYPE=2", "--second-path", 3, 202}),
    [](const auto& info) {
        return test_name(std::string(*info.param.gtype_line ? info.param.gtype_line : "none") +
                         info.param.own);
    });

// At the end of the window every setting is written back, with the
// changes the menu made and the window's position, when SAVEINI is 0.
TEST_F(WindowDevices, TheEndOfTheWindowWritesTheSettings) {
    package("forever.qls", SECONDS_FOREVER);
    settings_file({"SAVEINI=0", "XPOS=100", "YPOS=50", "GTYPE=2", "; a comment"});
    const PlayResult r =
        play("-NOMB forever.qls",
             "300 command 164\n400 command 118\n500 command 223\n600 command 201\n700 command 166\n"
             "800 command 210\n1000 close\n");
    ASSERT_EQ(r.status, 0);
    const std::string& f = r.settings_file;
    EXPECT_EQ(ini_value(f, "SAVEINI"), "0");
    EXPECT_EQ(ini_value(f, "LOOP"), "1");
    EXPECT_EQ(ini_value(f, "USEPCM"), "0");
    EXPECT_EQ(ini_value(f, "MENUTYPE"), "2");
    EXPECT_EQ(ini_value(f, "GTYPE"), "1");
    EXPECT_EQ(ini_value(f, "HALFSIZE"), "1");
    EXPECT_EQ(ini_value(f, "SYSPALUSE"), "1");
    EXPECT_EQ(ini_value(f, "MSGBOX"), "1");
    EXPECT_EQ(ini_value(f, "XPOS"), "100");
    EXPECT_EQ(ini_value(f, "YPOS"), "50");
    EXPECT_NE(f.find("; a comment"), std::string::npos);
}

TEST_F(WindowDevices, SettingsAreNotWrittenWhenSaveIniIsOne) {
    for (const char* line : {"SAVEINI=1", "DEBUG=0"}) {  // a missing SAVEINI reads as 1
        settings_file({line});
        const std::string before = read_file(dir / "program" / "TAVRO.ini");
        const PlayResult r = play("", "100 command 164\n200 command 101\n");
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.setting("LOOP"), 1);
        EXPECT_EQ(r.settings_file, before) << line;
    }
}

// The window's end while a script runs stops it and still writes.
TEST_F(WindowDevices, ClosingWhileAScriptRunsWritesTheSettings) {
    package("forever.qls", SECONDS_FOREVER);
    for (const Driver* d : {&DIB, &DIRECTDRAW}) {
        settings_file({"SAVEINI=0", d->gtype, "XPOS=64", "YPOS=32"});
        const PlayResult r = play("-NOMB forever.qls", "1500 command 164\n2000 close\n");
        ASSERT_EQ(r.status, 0) << d->name;
        EXPECT_FALSE(r.state["stopped"]) << d->name;
        EXPECT_EQ(ini_value(r.settings_file, "LOOP"), "1") << d->name;
        EXPECT_EQ(ini_value(r.settings_file, "XPOS"), "64") << d->name;
        EXPECT_EQ(ini_value(r.settings_file, "YPOS"), "32") << d->name;
    }
}

}  // namespace
