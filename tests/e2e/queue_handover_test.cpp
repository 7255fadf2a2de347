// What happens when a script stops: the next queued package opens with
// sound and display handed over, -CLOSE closes the window after the last
// one, a fatal error keeps the window open, Forced loop restarts the
// script, and a failed open or call leaves the rest of the queue waiting.
#include "e2e/window_harness.h"

namespace {

using namespace window_e2e;
using V = std::vector<std::string>;

class QueueHandover : public PlayerTest {};

// Three one-second packages from the command line open one after another.
struct QueueCase {
    const Driver* driver;
    int close_ms;
    const char* running;  // the package loaded last
    std::vector<std::string> pending;
    bool stopped;
};

class QueueEmpties : public PlayerTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueEmpties, OneByOne) {
    const QueueCase& c = GetParam();
    for (const char* name : {"a.qls", "b.qls", "c.qls"}) package(name, ONE_SECOND);
    const PlayResult r =
        play_with(*c.driver, "a.qls b.qls c.qls", std::to_string(c.close_ms) + " close\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["package_name"], c.running);
    EXPECT_EQ(r.pending(), c.pending);
    EXPECT_EQ(r.state["stopped"], c.stopped);
    // The display stays taken from one package to the next.
    EXPECT_EQ(r.state["driver_state"], c.stopped ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Times, QueueEmpties,
                         ::testing::Values(QueueCase{&DIRECTDRAW, 500, "a.qls", V{"b.qls", "c.qls"},
                                                     false},
                                           QueueCase{&DIRECTDRAW, 1500, "b.qls", V{"c.qls"}, false},
                                           QueueCase{&DIRECTDRAW, 2500, "c.qls", V{}, false},
                                           QueueCase{&DIRECTDRAW, 3500, "c.qls", V{}, true},
                                           QueueCase{&DIB, 1500, "b.qls", V{"c.qls"}, false},
                                           QueueCase{&WING, 3500, "c.qls", V{}, true}),
                         [](const auto& info) {
                             return test_name(std::string(info.param.driver->name) + " at " +
                                              std::to_string(info.param.close_ms));
                         });

// After the last package the display is given back: the window shows the
// title at its title size again. Nothing else can happen, so the run ends.
TEST_F(QueueHandover, TheLastEndGivesTheDisplayBack) {
    for (const Driver* d : {&DIRECTDRAW, &DIB}) {
        package("a.qls", ONE_SECOND);
        package("b.qls", ONE_SECOND);
        const PlayResult r = play_with(*d, "a.qls b.qls");
        ASSERT_EQ(r.status, 0) << d->name;
        EXPECT_EQ(r.state["clock_ms"], 2000) << d->name;
        EXPECT_EQ(r.variable(0), 1) << d->name;
        EXPECT_EQ(r.state["window"]["show"], "normal") << d->name;
        EXPECT_EQ(r.state["window"]["client_width"], 320) << d->name;
        EXPECT_EQ(r.state["cursor"], "arrow") << d->name;
        EXPECT_EQ(r.state["close_when_done"], 0) << d->name;
        ASSERT_FALSE(r.frames.empty()) << d->name;
        EXPECT_EQ(frame(r.frames.back()).width, 320) << d->name;
    }
}

// The "Complete!" box of a hand-over is shown with the display given back
// for a moment: a window driver resizes twice and paints once more.
TEST_F(QueueHandover, TheCompleteBoxOfAHandOverGivesTheDisplayBackForAMoment) {
    package("a.qls", ONE_SECOND);
    package("b.qls", ONE_SECOND);
    settings_file({"GTYPE=2"});
    const PlayResult boxes = play("a.qls b.qls");
    EXPECT_EQ(boxes.texts(), (V{"Complete!", "Complete!"}));
    EXPECT_EQ(boxes.frame_kinds(), "PPPP");  // title, a, b, title
    const PlayResult quiet = play("-NOMB a.qls b.qls");
    EXPECT_TRUE(quiet.texts().empty());
    EXPECT_EQ(quiet.frame_kinds(), "PPP");  // title, a (b keeps the window), title
    EXPECT_EQ(boxes.state["clock_ms"], quiet.state["clock_ms"]);
}

// -CLOSE: the window closes when the last package has ended the normal way
// (a command at 9000 ms shows whether it was still open).
struct CloseCase {
    const char* what;
    const char* command_line;
    const char* events;
    bool closed;
};

class CloseWhenDone : public PlayerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWhenDone, ClosesAfterTheLastNormalEnd) {
    const CloseCase& c = GetParam();
    package("a.qls", ONE_SECOND);
    package("b.qls", ONE_SECOND);
    package("forever.qls", SECONDS_FOREVER);
    package("bad.qls", "jmp99\\");
    const PlayResult r =
        play_with(DIRECTDRAW, c.command_line, std::string(c.events) + "9000 command 164\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.setting("LOOP"), c.closed ? 0 : 1);
    EXPECT_TRUE(r.state["stopped"]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseWhenDone,
    ::testing::Values(
        CloseCase{"after the last package", "-CLOSE a.qls b.qls", "", true},
        CloseCase{"without CLOSE", "a.qls b.qls", "", false},
        CloseCase{"after Escape", "-CLOSE forever.qls", "500 key-down 27\n", true},
        CloseCase{"after the right button", "-CLOSE forever.qls", "500 rbutton\n", true},
        // A fatal error clears close_when_done: the window stays open.
        CloseCase{"after a fatal error", "-CLOSE bad.qls", "", false},
        CloseCase{"after a fatal error in the last package", "-CLOSE a.qls bad.qls", "", false},
        // Stopped by activation (code 3): no hand-over, no close.
        CloseCase{"after activation", "-CLOSE forever.qls", "500 activate\n", false},
        // A name dropped after the end opens; its end closes the window.
        CloseCase{"a dropped package", "-CLOSE", "500 drop a.qls\n", true}),
    [](const auto& info) { return test_name(info.param.what); });

TEST_F(QueueHandover, CloseWhenDoneIsClearedByAFatalError) {
    package("a.qls", ONE_SECOND);
    package("bad.qls", "jmp99\\");
    package("next.qls", ONE_SECOND);
    const PlayResult before = play_with(DIRECTDRAW, "-CLOSE a.qls", "500 close\n");
    EXPECT_EQ(before.state["close_when_done"], 1);
    const PlayResult r = play_with(DIRECTDRAW, "-CLOSE a.qls bad.qls next.qls", "3000 close\n");
    EXPECT_EQ(r.state["close_when_done"], 0);
    EXPECT_EQ(r.state["package_name"], "bad.qls");
    // The fatal stop is not a normal end: the queue does not move on.
    EXPECT_EQ(r.pending(), V{"next.qls"});
    ASSERT_EQ(r.state["messages"].size(), 1u);
    EXPECT_EQ(r.state["messages"][0]["caption"], "致命的エラー");
    EXPECT_EQ(r.state["messages"][0]["text"], "99番のラベルは存在しません.\n");
    // The display is given back at once.
    EXPECT_EQ(r.state["driver_state"], 1);
    EXPECT_EQ(r.state["window"]["show"], "normal");
    EXPECT_EQ(r.state["cursor"], "arrow");
}

// Forced loop: the end restarts the script; the queue does not move on.
TEST_F(QueueHandover, ForcedLoopRestartsTheScript) {
    package("shows.qls", "disp:t30\\");
    package("next.qls", SECONDS_FOREVER);
    struct Case {
        const char* switches;
        const char* events;
        const char* running;
        int presents;
    };
    for (const Case& c : {Case{"-LP", "", "shows.qls", 5}, Case{"", "", "next.qls", 1},
                          Case{"", "200 command 164\n", "shows.qls", 5},
                          Case{"-LP", "1200 command 164\n", "next.qls", 3},
                          // Escape ends a looping script the normal way.
                          Case{"-LP", "700 key-down 27\n", "next.qls", 2}}) {
        const PlayResult r = play_with(DIB, std::string(c.switches) + " shows.qls next.qls",
                                       std::string(c.events) + "2200 close\n");
        ASSERT_EQ(r.status, 0) << c.switches << c.events;
        EXPECT_EQ(r.state["package_name"], c.running) << c.switches << c.events;
        EXPECT_EQ(r.state["presents"], c.presents) << c.switches << c.events;
        EXPECT_FALSE(r.state["stopped"]) << c.switches << c.events;
    }
}

TEST_F(QueueHandover, ForcedLoopClearsTheVariablesAndRestartsTheClock) {
    package("count.qls", "+@1,1:=@2,@1:t60:+@0,1\\");
    // Each pass: variable 1 counts from 0 again, variable 0 ends the pass at 1
    // and is cleared by the restart.
    const PlayResult r = play_with(DIB, "-LP count.qls", "2500 close\n");
    EXPECT_FALSE(r.state["stopped"]);
    EXPECT_EQ(r.variable(0), 0);
    EXPECT_EQ(r.variable(1), 1);
    EXPECT_EQ(r.variable(2), 1);
}

// A queued package that does not open is dropped with its message; the
// next name waits for the next normal end, with the display given back.
TEST_F(QueueHandover, AFailedOpenLeavesTheRestQueued) {
    package("a.qls", ONE_SECOND);
    package("b.qls", ONE_SECOND);
    for (const char* switches : {"", "-CLOSE"}) {
        const PlayResult r = play_with(
            DIRECTDRAW, std::string(switches) + " a.qls missing.qls b.qls", "9000 command 164\n");
        ASSERT_EQ(r.status, 0) << switches;
        EXPECT_EQ(r.texts(), V{"Cannot open input file (missing.qls)\n"}) << switches;
        EXPECT_EQ(r.pending(), V{"b.qls"}) << switches;
        EXPECT_TRUE(r.state["stopped"]) << switches;
        EXPECT_EQ(r.state["package_ready"], 0) << switches;
        EXPECT_EQ(r.state["driver_state"], 1) << switches;
        EXPECT_EQ(r.state["window"]["show"], "normal") << switches;
        EXPECT_EQ(r.setting("LOOP"), 1) << switches << ": the window stays open";
    }
}

// A package call that fails ends the script as a normal end does, without
// a second hand-over of the display: the next queued package opens, or
// with -CLOSE and nothing queued the window closes.
TEST_F(QueueHandover, AFailedCallEndsTheScriptTheNormalWay) {
    package("caller.qls", "t30:qlscall0:=@0,1\\", {"missing.qls"});
    package("next.qls", SECONDS_FOREVER);
    const PlayResult queued = play_with(DIRECTDRAW, "caller.qls next.qls", "2300 close\n");
    EXPECT_EQ(queued.texts(), V{"Cannot open input file (missing.qls)\n"});
    EXPECT_EQ(queued.state["package_name"], "next.qls");
    EXPECT_FALSE(queued.state["stopped"]);
    EXPECT_EQ(queued.variable(0), 1);  // next.qls started at 500 ms
    EXPECT_EQ(queued.state["driver_state"], 2);

    const PlayResult closing = play_with(DIRECTDRAW, "-CLOSE caller.qls", "9000 command 164\n");
    EXPECT_EQ(closing.setting("LOOP"), 0);
    EXPECT_TRUE(closing.state["stopped"]);
    EXPECT_EQ(closing.state["driver_state"], 1);
}

// Messages still waiting when the window is to close do not reach it, also
// when an operation's own message pump takes them.
TEST_F(QueueHandover, NothingReachesTheWindowAfterItsClose) {
    package("forever.qls", SECONDS_FOREVER);
    for (const char* stop : {"500 activate\n", "500 key-down 27\n", ""}) {
        const PlayResult r = play_with(DIRECTDRAW, "forever.qls",
                                       std::string(stop) + "500 close\n500 command 164\n");
        ASSERT_EQ(r.status, 0) << stop;
        EXPECT_EQ(r.state["clock_ms"], 500) << stop;
        EXPECT_EQ(r.setting("LOOP"), 0) << stop;
        EXPECT_FALSE(r.checked(164)) << stop;
    }
}

}  // namespace
