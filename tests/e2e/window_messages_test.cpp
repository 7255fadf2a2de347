// The main window's messages through whole runs: paint requests, system
// keys, activation, Escape and the right button, the joystick's Escape
// button, and names dropped on the window or sent by a second player, each
// as the current driver answers for it.
#include "e2e/window_harness.h"

namespace {

using namespace window_e2e;

class WindowMessages : public PlayerTest {};

// A script that fills view 0 with colour 5 and runs for one second.
const std::string RED_SECOND = "dpal5,200,40,10:box0,0,319,199,5:t60\\";

struct PaintFrame {
    int width, height;
    bool picture;  // shows the script's colour in the middle (else black or the title)
};

struct PaintCase {
    const char* what;
    const Driver* driver;
    const char* events;  // after Small size on at 500 ms and off at 600 ms
    std::vector<PaintFrame> frames;
};

class PaintWhileRunning : public PlayerTest, public ::testing::WithParamInterface<PaintCase> {};

// The first frame is the title painted when the window appears, the last
// the title painted again once the script has given the display back. In
// between, each resize by a window driver asks for a paint, which repaints
// the frame buffer (black at first: the paint comes before the script's
// first step); the full-screen driver's paint requests draw nothing.
TEST_P(PaintWhileRunning, RepaintsOnlyWhenTheDriverAllows) {
    const PaintCase& c = GetParam();
    package("red.qls", RED_SECOND);
    const PlayResult r = play_with(*c.driver, "red.qls",
                                   std::string("500 command 166\n600 command 166\n") + c.events);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.frames.size(), c.frames.size()) << ::testing::PrintToString(r.frames);
    for (size_t i = 0; i < r.frames.size(); ++i) {
        EXPECT_NE(r.frames[i].find("-paint.png"), std::string::npos) << r.frames[i];
        const RgbPicture p = frame(r.frames[i]);
        ASSERT_EQ(std::make_pair(p.width, p.height),
                  std::make_pair(c.frames[i].width, c.frames[i].height))
            << r.frames[i];
        const auto middle = p.at(p.width / 2, p.height / 2);
        EXPECT_EQ(middle == (std::array<uint8_t, 3>{200, 40, 10}), c.frames[i].picture)
            << r.frames[i];
        if (c.frames[i].picture) {
            EXPECT_EQ(p.at(1, 1), (std::array<uint8_t, 3>{0, 0, 0})) << "the band above view 0";
        }
    }
}

const PaintFrame TITLE{320, 240, false}, FULL_BLACK{640, 480, false}, HALF{320, 240, true},
    FULL{640, 480, true};

INSTANTIATE_TEST_SUITE_P(
    Drivers, PaintWhileRunning,
    ::testing::Values(PaintCase{"DIB", &DIB, "", {TITLE, FULL_BLACK, HALF, FULL, TITLE}},
                      PaintCase{"WinG", &WING, "", {TITLE, FULL_BLACK, HALF, FULL, TITLE}},
                      PaintCase{"DirectDraw", &DIRECTDRAW, "", {TITLE, TITLE}},
                      // Leaving the DIB mode asks for a paint that arrives while the full
                      // screen shows: it draws nothing.
                      PaintCase{"DIB then DirectDraw",
                                &DIB,
                                "800 command 201\n",
                                {TITLE, FULL_BLACK, HALF, FULL, TITLE}},
                      // Without the second path WinG cannot start: the DIB driver takes
                      // the display again and repaints.
                      PaintCase{"DIB then WinG without the second path",
                                &DIB,
                                "800 command 203\n",
                                {TITLE, FULL_BLACK, HALF, FULL, FULL, TITLE}}),
    [](const auto& info) { return test_name(info.param.what); });

// WinG needs the second path; give it for the switch too.
class PaintWhileRunningSecondPath : public PlayerTest {};

TEST_F(PaintWhileRunningSecondPath, ASwitchToWinGRepaintsAtOnce) {
    package("red.qls", RED_SECOND);
    const PlayResult r = play_with(DIB, "red.qls", "500 command 203\n", {}, "--second-path");
    ASSERT_EQ(r.frames.size(), 4u) << ::testing::PrintToString(r.frames);
    const RgbPicture p = frame(r.frames[2]);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.at(320, 240), (std::array<uint8_t, 3>{200, 40, 10}));
    EXPECT_EQ(r.state["video_mode"], 2);
}

struct KeyCase {
    const char* what;
    const Driver* driver;
    bool with_package;
    const char* events;
    bool window_closed_early;  // the window closed before the command at 3000 ms
    bool restarted;            // the script started again from its first instruction
};

class SystemKeys : public PlayerTest, public ::testing::WithParamInterface<KeyCase> {};

// CLOCK_MARKS shows how far the script got (variable k set at k + 1 s of
// its clock); a Forced loop command at 3000 ms shows whether the window was
// still open then.
TEST_P(SystemKeys, FollowTheDriverWhileRunningAndAltRRestartsWhenStopped) {
    const KeyCase& c = GetParam();
    package("marks.qls", CLOCK_MARKS);
    const std::string events = std::string(c.events) + "3000 command 164\n3500 close\n";
    const PlayResult r = play_with(*c.driver, c.with_package ? "marks.qls" : "", events);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.setting("LOOP"), c.window_closed_early ? 0 : 1);
    if (c.window_closed_early) {
        EXPECT_LT(r.state["clock_ms"].get<int>(), 3000);
    }
    if (!c.with_package) {
        EXPECT_EQ(r.state["package_ready"], 0);
        EXPECT_TRUE(r.state["stopped"]);
        return;
    }
    if (c.window_closed_early) return;
    // Without a restart the marks of 1 s, 2 s and 3 s are set by 3500 ms;
    // a restart at 1500 ms (Alt+R after Escape) has reached 2 s of script time.
    EXPECT_FALSE(r.state["stopped"]);
    EXPECT_EQ(r.variable(0), 1);
    EXPECT_EQ(r.variable(1), 1);
    EXPECT_EQ(r.variable(2), c.restarted ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemKeys,
    ::testing::Values(
        KeyCase{"Alt F4 while a DIB script runs", &DIB, true, "100 key-down 18\n105 key-down 115\n",
                true, false},
        KeyCase{"Alt F4 while a WinG script runs", &WING, true,
                "100 key-down 18\n105 key-down 115\n", true, false},
        KeyCase{"Alt F4 while a full screen script runs is swallowed", &DIRECTDRAW, true,
                "100 key-down 18\n105 key-down 115\n", false, false},
        KeyCase{"Alt F4 while stopped", &DIRECTDRAW, false, "100 key-down 18\n105 key-down 115\n",
                true, false},
        KeyCase{"Alt R while a DIB script runs", &DIB, true, "1300 key-down 18\n1305 key-down 82\n",
                false, false},
        KeyCase{"Alt R while a full screen script runs", &DIRECTDRAW, true,
                "1300 key-down 18\n1305 key-down 82\n", false, false},
        // Escape at 1200 ms, then Alt+R at 1305 ms: the 2 s mark comes at
        // 3305 ms, the 3 s mark not before 4305 ms.
        KeyCase{"Alt R after Escape restarts", &DIRECTDRAW, true,
                "1200 key-down 27\n1250 key-up 27\n1300 key-down 18\n1305 key-down 82\n", false,
                true},
        KeyCase{"Alt R after Escape restarts in DIB", &DIB, true,
                "1200 key-down 27\n1250 key-up 27\n1300 key-down 18\n1305 key-down 82\n", false,
                true},
        KeyCase{"Alt R before any package does nothing", &DIRECTDRAW, false,
                "100 key-down 18\n105 key-down 82\n", false, false}),
    [](const auto& info) { return test_name(info.param.what); });

TEST_F(WindowMessages, RAfterEscapeLeavesTheScriptStopped) {
    package("marks.qls", CLOCK_MARKS);
    const PlayResult r =
        play_with(DIRECTDRAW, "marks.qls", "1400 key-down 27\n1450 key-up 27\n1505 key-down 82\n");
    EXPECT_TRUE(r.state["stopped"]);
    EXPECT_EQ(r.variable(0), 1);
    EXPECT_EQ(r.variable(1), 0);
}

// Activation: with the full screen showing it stops the script (code 3:
// queued names stay queued) and brings the window back; the window drivers
// let the script go on.
struct ActivateCase {
    const Driver* driver;
    bool stops;
};

class Activate : public PlayerTest, public ::testing::WithParamInterface<ActivateCase> {};

TEST_P(Activate, StopsOnlyAFullScreenScript) {
    const ActivateCase& c = GetParam();
    package("forever.qls", SECONDS_FOREVER);
    package("next.qls", ONE_SECOND);
    const PlayResult r = play_with(*c.driver, "forever.qls next.qls",
                                   "2000 deactivate\n2500 activate\n3500 deactivate\n4500 close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["package_name"], "forever.qls");
    EXPECT_EQ(r.pending(), std::vector<std::string>{"next.qls"});
    if (c.stops) {
        EXPECT_TRUE(r.state["stopped"]);
        EXPECT_EQ(r.variable(0), 2);
        EXPECT_EQ(r.state["driver_state"], 1);
        EXPECT_EQ(r.state["cursor"], "arrow");
        EXPECT_EQ(r.state["window"]["show"], "normal");
        EXPECT_EQ(r.state["window"]["client_width"], 320);
        EXPECT_EQ(r.state["window"]["client_height"], 240);
        // The window shows the title again.
        ASSERT_FALSE(r.frames.empty());
        EXPECT_EQ(frame(r.frames.back()).width, 320);
    } else {
        EXPECT_FALSE(r.state["stopped"]);
        EXPECT_EQ(r.variable(0), 4);
        EXPECT_EQ(r.state["driver_state"], 2);
        EXPECT_EQ(r.state["window"]["client_width"], 640);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, Activate,
                         ::testing::Values(ActivateCase{&DIRECTDRAW, true},
                                           ActivateCase{&DIB, false}, ActivateCase{&WING, false}),
                         [](const auto& info) { return test_name(info.param.driver->name); });

TEST_F(WindowMessages, ActivateWhileStoppedChangesNothing) {
    package("one.qls", ONE_SECOND);
    const PlayResult r = play_with(DIRECTDRAW, "", "100 activate\n200 close\n");
    EXPECT_TRUE(r.state["stopped"]);
    EXPECT_EQ(r.state["window"]["show"], "normal");
    EXPECT_EQ(r.state["driver_state"], 1);
}

// Escape and the right button end a running script the normal way (the
// next queued package starts); while stopped they do nothing.
struct StopInputCase {
    const char* what;
    const Driver* driver;
    const char* input;  // at 500 ms
};

class StopInput : public PlayerTest, public ::testing::WithParamInterface<StopInputCase> {};

TEST_P(StopInput, EndsTheRunningScriptAndTheNextQueuedOneStarts) {
    const StopInputCase& c = GetParam();
    package("forever.qls", SECONDS_FOREVER);
    package("next.qls", SECONDS_FOREVER);
    const PlayResult r =
        play_with(*c.driver, "forever.qls next.qls", std::string(c.input) + "2800 close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(r.state["stopped"]);
    EXPECT_EQ(r.state["package_name"], "next.qls");
    EXPECT_TRUE(r.pending().empty());
    EXPECT_EQ(r.variable(0), 2);  // next.qls has run since 500 ms
}

TEST_P(StopInput, DoesNothingWhileStopped) {
    const StopInputCase& c = GetParam();
    // A fatal error stops the first script; the queued one stays queued.
    package("bad.qls", "jmp99\\");
    package("next.qls", SECONDS_FOREVER);
    const PlayResult r =
        play_with(*c.driver, "bad.qls next.qls", std::string(c.input) + "800 close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.state["stopped"]);
    EXPECT_EQ(r.state["package_name"], "bad.qls");
    EXPECT_EQ(r.pending(), std::vector<std::string>{"next.qls"});
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StopInput,
    ::testing::Values(StopInputCase{"Escape DirectDraw", &DIRECTDRAW, "500 key-down 27\n"},
                      StopInputCase{"Escape DIB", &DIB, "500 key-down 27\n"},
                      StopInputCase{"right button DirectDraw", &DIRECTDRAW, "500 rbutton\n"},
                      StopInputCase{"right button WinG", &WING, "500 rbutton\n"}),
    [](const auto& info) { return test_name(info.param.what); });

TEST_F(WindowMessages, OtherKeysAndTheLeftButtonLeaveTheScriptRunning) {
    package("forever.qls", SECONDS_FOREVER);
    const PlayResult r = play_with(
        DIRECTDRAW, "forever.qls",
        "500 key-down 13\n600 key-up 13\n700 lbutton-down\n800 lbutton-up\n1000 key-down 65\n"
        "2500 close\n");
    EXPECT_FALSE(r.state["stopped"]);
    EXPECT_EQ(r.variable(0), 2);
}

// The joystick's Escape button (button 3, "E" by default) posts the
// end-of-script message when a key test polls the joystick.
struct JoystickCase {
    const char* what;
    const char* switches;
    const char* word;
    bool ends;
};

class JoystickEscape : public PlayerTest, public ::testing::WithParamInterface<JoystickCase> {};

TEST_P(JoystickEscape, EndsTheScriptThatTestsKeys) {
    const JoystickCase& c = GetParam();
    package("keys.qls", KEYS_FOREVER);
    package("next.qls", SECONDS_FOREVER);
    // No settings file: the button keys take their defaults (button 3 = E).
    const PlayResult r = play(std::string(c.switches) + " -NOMB keys.qls next.qls",
                              std::string("1000 joystick ") + c.word + "\n2500 close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(r.state["stopped"]);
    EXPECT_EQ(r.state["package_name"], c.ends ? "next.qls" : "keys.qls");
    if (c.ends) {
        EXPECT_EQ(r.variable(0), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickEscape,
    ::testing::Values(JoystickCase{"button 3 with the joystick on", "-J", "64", true},
                      JoystickCase{"button 3 with the joystick off", "", "64", false},
                      JoystickCase{"button 1 with the joystick on", "-J", "16", false}),
    [](const auto& info) { return test_name(info.param.what); });

TEST_F(WindowMessages, UseJoystickTakesEffectAtTheNextStart) {
    package("keys.qls", KEYS_FOREVER);
    // Switched on while keys.qls runs: its joystick stays closed, also when
    // To Hed restarts it; it opens when the package is opened again.
    const PlayResult restarted =
        play("-NOMB keys.qls", "500 command 119\n1000 joystick 64\n1500 command 160\n1900 close\n");
    EXPECT_TRUE(restarted.checked(119));
    EXPECT_EQ(restarted.setting("DINPUTAD"), 1);
    EXPECT_FALSE(restarted.state["stopped"]);

    const PlayResult reopened =
        play("-NOMB keys.qls",
             "500 command 119\n1000 joystick 64\n1500 key-down 27\n1550 key-up 27\n"
             "1600 drop keys.qls\n1900 close\n");
    EXPECT_EQ(reopened.state["package_ready"], 1);
    EXPECT_TRUE(reopened.state["stopped"]);  // the reopened script read the button and ended
}

// Names dropped on the window or sent by a second player: queued first;
// while stopped the head opens at once; while a window-driver script runs
// it ends and the head opens; while a full-screen script runs they wait.
struct NamesCase {
    const char* what;
    const Driver* driver;
    const char* command_line;
    const char* event;  // at 300 ms
    const char* running;
    std::vector<std::string> pending;
};

class ReceiveNames : public PlayerTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(ReceiveNames, QueueAndOpenAsTheDriverAllows) {
    const NamesCase& c = GetParam();
    for (const char* name : {"a.qls", "b.qls", "c.qls", "d.qls"}) package(name, SECONDS_FOREVER);
    const PlayResult r =
        play_with(*c.driver, c.command_line, std::string("300 ") + c.event + "\n600 close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(r.state["stopped"]);
    EXPECT_EQ(r.state["package_name"], c.running);
    EXPECT_EQ(r.pending(), c.pending);
}

using V = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiveNames,
    ::testing::Values(
        // Stopped: the head opens at once, whatever the driver.
        NamesCase{"drop while stopped DIB", &DIB, "", "drop c.qls d.qls", "c.qls", V{"d.qls"}},
        NamesCase{"drop while stopped DirectDraw", &DIRECTDRAW, "", "drop c.qls d.qls", "c.qls",
                  V{"d.qls"}},
        // One message a name: the second ends the script the first started,
        // unless the full screen shows it.
        NamesCase{"instance while stopped WinG", &WING, "", "instance c.qls d.qls", "d.qls", V{}},
        NamesCase{"instance while stopped DirectDraw", &DIRECTDRAW, "", "instance c.qls d.qls",
                  "c.qls", V{"d.qls"}},
        // Running with b.qls queued: the head (b.qls) opens, not the new name.
        NamesCase{"drop while running DIB", &DIB, "a.qls b.qls", "drop c.qls d.qls", "b.qls",
                  V{"c.qls", "d.qls"}},
        NamesCase{"drop while running WinG", &WING, "a.qls b.qls", "drop c.qls d.qls", "b.qls",
                  V{"c.qls", "d.qls"}},
        NamesCase{"instance while running DIB", &DIB, "a.qls b.qls", "instance c.qls d.qls",
                  "c.qls", V{"d.qls"}},
        NamesCase{"drop while running DirectDraw", &DIRECTDRAW, "a.qls b.qls", "drop c.qls d.qls",
                  "a.qls", V{"b.qls", "c.qls", "d.qls"}},
        NamesCase{"instance while running DirectDraw", &DIRECTDRAW, "a.qls b.qls",
                  "instance c.qls d.qls", "a.qls", V{"b.qls", "c.qls", "d.qls"}}),
    [](const auto& info) { return test_name(info.param.what); });

// Three files dropped while stopped: the first opens at once, the other two
// open one after another as each script ends.
struct ThreeDropsCase {
    const Driver* driver;
    int close_ms;
    const char* running;
    std::vector<std::string> pending;
};

class ThreeDrops : public PlayerTest, public ::testing::WithParamInterface<ThreeDropsCase> {};

TEST_P(ThreeDrops, OpenOneAfterAnother) {
    const ThreeDropsCase& c = GetParam();
    for (const char* name : {"a.qls", "b.qls", "c.qls"}) package(name, ONE_SECOND);
    const PlayResult r = play_with(
        *c.driver, "", "100 drop a.qls b.qls c.qls\n" + std::to_string(c.close_ms) + " close\n");
    EXPECT_FALSE(r.state["stopped"]);
    EXPECT_EQ(r.state["package_name"], c.running);
    EXPECT_EQ(r.pending(), c.pending);
}

INSTANTIATE_TEST_SUITE_P(Times, ThreeDrops,
                         ::testing::Values(ThreeDropsCase{&DIB, 600, "a.qls", V{"b.qls", "c.qls"}},
                                           ThreeDropsCase{&DIB, 1600, "b.qls", V{"c.qls"}},
                                           ThreeDropsCase{&DIB, 2600, "c.qls", V{}},
                                           ThreeDropsCase{&DIRECTDRAW, 1600, "b.qls", V{"c.qls"}}),
                         [](const auto& info) {
                             return test_name(std::string(info.param.driver->name) + " at " +
                                              std::to_string(info.param.close_ms));
                         });

// While stopped a drop opens only the head of the queue, once: a head that
// fails to load is dropped and the next name waits; a name queued before
// opens ahead of the new ones.
TEST_F(WindowMessages, ADropWhileStoppedOpensTheHeadOnce) {
    package("b.qls", SECONDS_FOREVER);
    package("bad.qls", "jmp99\\");
    package("next.qls", SECONDS_FOREVER);
    const PlayResult failed = play_with(DIB, "", "300 drop missing.qls b.qls\n600 close\n");
    EXPECT_EQ(failed.texts(), V{"Cannot open input file (missing.qls)\n"});
    EXPECT_TRUE(failed.state["stopped"]);
    EXPECT_EQ(failed.pending(), V{"b.qls"});

    const PlayResult queued = play_with(DIB, "bad.qls next.qls", "300 drop b.qls\n600 close\n");
    EXPECT_FALSE(queued.state["stopped"]);
    EXPECT_EQ(queued.state["package_name"], "next.qls");
    EXPECT_EQ(queued.pending(), V{"b.qls"});
}

// A full-screen script's dropped file waits, then opens when it ends.
TEST_F(WindowMessages, DroppedFileWaitsForTheFullScreenScriptToEnd) {
    package("one.qls", ONE_SECOND);
    package("next.qls", SECONDS_FOREVER);
    const PlayResult waiting = play_with(DIRECTDRAW, "one.qls", "300 drop next.qls\n800 close\n");
    EXPECT_EQ(waiting.state["package_name"], "one.qls");
    EXPECT_EQ(waiting.pending(), V{"next.qls"});
    const PlayResult opened = play_with(DIRECTDRAW, "one.qls", "300 drop next.qls\n1500 close\n");
    EXPECT_EQ(opened.state["package_name"], "next.qls");
    EXPECT_TRUE(opened.pending().empty());
    EXPECT_FALSE(opened.state["stopped"]);
}

}  // namespace
