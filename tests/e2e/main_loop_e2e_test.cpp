// How a headless run ends (at --max-ms, when the window closes, as soon as
// nothing can happen any more) and that its idle turns block in the
// platform's wait instead of spinning, counted in steps and waits against
// what the virtual clock allows.
#include <gtest/gtest.h>

#include "e2e/player_sandbox.h"

namespace {

using namespace sandbox;

class MainLoop : public ::testing::Test {
protected:
    Sandbox box;

    void SetUp() override {
        box.put("forever.qls", script_package({"#1", "tc", "t1", "jmp1"}));
        box.put("second.qls", script_package({"tc", "t60"}));
        box.put("tens.qls", script_package({"tc", "t600"}));
        box.put("once.qls", script_package({"=@0,1"}));
    }

    PlayerRun run(const std::vector<std::string>& words, const std::string& events = "",
                  std::vector<std::string> own = {}) {
        RunOptions o;
        o.events = events;
        o.own = std::move(own);
        PlayerRun r = box.run(words, o);
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    }
};

TEST_F(MainLoop, TheRunEndsAtMaxMs) {
    for (int ms : {0, 1, 500, 12345}) {
        PlayerRun r = run({"forever.qls"}, "", {"--max-ms", std::to_string(ms)});
        EXPECT_EQ(r.state["clock_ms"], ms);
        EXPECT_EQ(r.state["stopped"], false);
        if (ms == 0) {
            EXPECT_EQ(r.state["steps"], 0);  // the Quit comes before the first step
        }
    }
    PlayerRun r0 = run({"forever.qls"}, "", {"--max-ms=250"});
    EXPECT_EQ(r0.state["clock_ms"], 250);
    // Also while nothing runs but something is still to come.
    PlayerRun r = run({}, "9000 command 103\n", {"--max-ms", "700"});
    EXPECT_EQ(r.state["clock_ms"], 700);
    EXPECT_LE(r.state["waits"], 3);
}

TEST_F(MainLoop, TheRunEndsWhenTheWindowCloses) {
    for (const char* how : {"close", "command 101"}) {
        for (const std::vector<std::string>& words :
             std::vector<std::vector<std::string>>{{"forever.qls"}, {}}) {
            PlayerRun r = run(words, std::string("300 ") + how + "\n5000 command 103\n");
            EXPECT_EQ(r.state["clock_ms"], 300) << how;
        }
    }
    // Alt+F4 while nothing runs.
    PlayerRun r = run({}, "300 key-down 18\n300 key-down 115\n5000 command 103\n");
    EXPECT_EQ(r.state["clock_ms"], 300);
    // -CLOSE: when the last package has ended.
    r = run({"-CLOSE", "second.qls", "once.qls"}, "5000 command 103\n");
    EXPECT_EQ(r.state["clock_ms"], 1000);
    EXPECT_EQ(r.state["variables"][0], 1);
}

TEST_F(MainLoop, TheRunEndsAtOnceWhenNothingCanHappen) {
    PlayerRun r = run({});
    EXPECT_EQ(r.state["clock_ms"], 0);
    EXPECT_EQ(r.state["steps"], 0);
    r = run({"once.qls"});
    EXPECT_EQ(r.state["clock_ms"], 0);
    EXPECT_EQ(r.state["variables"][0], 1);
    r = run({"second.qls", "once.qls"});
    EXPECT_EQ(r.state["clock_ms"], 1000);
    EXPECT_EQ(r.state["variables"][0], 1);
    // A start file that cannot be read leaves the title; nothing more comes.
    r = run({"missing.qls"});
    EXPECT_EQ(r.state["clock_ms"], 0);
    // An event still to come keeps the run going until it has come.
    r = run({"second.qls"}, "4000 command 103\n");
    EXPECT_EQ(r.state["clock_ms"], 4000);
}

// A waiting command repeats once a millisecond of virtual time: as many
// steps and waits as the wait lasts in ms, not more.
TEST_F(MainLoop, AWaitingScriptBlocksOnceAMillisecond) {
    struct Case {
        const char* package;
        int ms;
    };
    for (const Case& c : {Case{"second.qls", 1000}, Case{"tens.qls", 10000}}) {
        PlayerRun r = run({c.package});
        EXPECT_EQ(r.state["clock_ms"], c.ms);
        EXPECT_GE(r.state["steps"], c.ms);
        EXPECT_LE(r.state["steps"], c.ms + 10);
        EXPECT_GE(r.state["waits"], c.ms - 10);
        EXPECT_LE(r.state["waits"], c.ms + 10);
    }
}

TEST_F(MainLoop, AStoppedPlayerWaitsForTheNextEvent) {
    // Nothing runs; the next event comes 10 s later.
    PlayerRun r = run({}, "10000 command 103\n");
    EXPECT_EQ(r.state["clock_ms"], 10000);
    EXPECT_EQ(r.state["steps"], 0);
    EXPECT_LE(r.state["waits"], 3);

    // After a script: its second of waiting, then a few waits for 9 s more.
    r = run({"second.qls"}, "10000 command 103\n");
    EXPECT_EQ(r.state["clock_ms"], 10000);
    EXPECT_LE(r.state["waits"], 1000 + 3);

    // Events spread over a minute while stopped: a few waits each.
    std::string events;
    for (int t = 1000; t <= 60000; t += 1000) events += std::to_string(t) + " key-down 65\n";
    r = run({}, events);
    EXPECT_EQ(r.state["clock_ms"], 60000);
    EXPECT_LE(r.state["waits"], 3 * 60);

    // A package waits in the queue after a start file that failed: the run
    // goes on to --max-ms in one wait.
    r = run({"missing.qls", "once.qls"}, "", {"--max-ms", "100000"});
    EXPECT_EQ(r.state["clock_ms"], 100000);
    EXPECT_EQ(r.state["pending"], json::array({"once.qls"}));
    EXPECT_LE(r.state["waits"], 3);
}

}  // namespace

namespace {

using namespace sandbox;

// A script that never waits never moves the clock; the step limit ends it.
TEST(MainLoopSteps, AScriptThatNeverWaitsEndsAtTheStepLimit) {
    Sandbox box;
    box.put("busy.qls", script_package({"#1", "+@0,1", "jmp1"}));
    RunOptions o;
    o.own = {"--max-steps", "5000"};
    PlayerRun r = box.run({"busy.qls"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.state["steps"], 5000);
    EXPECT_EQ(r.state["clock_ms"], 0);
    EXPECT_EQ(r.state["variables"][0], 2500);  // two steps a pass
    o.own = {"--max-steps", "0"};
    EXPECT_EQ(box.run({"busy.qls"}, o).status, 2);
}

}  // namespace
