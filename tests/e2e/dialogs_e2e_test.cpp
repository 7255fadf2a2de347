// The Input option dialog (command 115), CMD_RESET_OPTIONS (116) and the
// About box (103), answered from the event script, as the running script
// and --state see them.
#include <gtest/gtest.h>

#include "e2e/player_sandbox.h"

namespace {

using namespace sandbox;

class Dialogs : public ::testing::Test {
protected:
    Sandbox box;

    void SetUp() override {
        box.put("game.qls", options_package(true));
        box.put("once.qls", options_package(false));
    }

    // game.qls runs with the input option -z3 from the command line; the
    // events come on top, and the window closes at 100 ms.
    PlayerRun run(const std::string& events) {
        RunOptions o;
        o.events = events + "100 close\n";
        PlayerRun r = box.run({"game.qls", "-z3"}, o);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.state["clock_ms"], 100);
        EXPECT_EQ(r.state["stopped"], false);  // no dialog stops the script
        return r;
    }
};

TEST_F(Dialogs, OkTakesAndParsesTheText) {
    PlayerRun r = run("0 dialog-ok -a7 /Bc\n10 command 115\n");
    EXPECT_EQ(r.state["option_text"], "-a7 /Bc");
    EXPECT_EQ(option_seen(r.state, 'a'), 1);
    EXPECT_EQ(option_value_seen(r.state, 'a'), 7);
    EXPECT_EQ(r.state["variables"][53], 1);   // Obc
    EXPECT_EQ(option_seen(r.state, 'z'), 0);  // the tables were parsed anew

    // An empty text clears every letter.
    r = run("0 dialog-ok\n10 command 115\n");
    EXPECT_EQ(r.state["option_text"], "");
    EXPECT_EQ(option_seen(r.state, 'z'), 0);

    // Each dialog takes the next answer.
    r = run("0 dialog-ok -a\n1 dialog-ok -b\n10 command 115\n20 command 115\n");
    EXPECT_EQ(r.state["option_text"], "-b");
    EXPECT_EQ(option_seen(r.state, 'a'), 0);
    EXPECT_EQ(option_seen(r.state, 'b'), 1);
}

TEST_F(Dialogs, CancelKeepsTheTextAndTheTables) {
    for (const char* events : {"0 dialog-cancel\n10 command 115\n", "10 command 115\n",
                               "10 command 115\n20 dialog-ok -a\n",
                               "0 dialog-cancel\n1 dialog-ok -a\n10 command 115\n"}) {
        PlayerRun r = run(events);
        EXPECT_EQ(r.state["option_text"], "-z3 ") << events;
        EXPECT_EQ(option_seen(r.state, 'z'), 1) << events;
        EXPECT_EQ(option_value_seen(r.state, 'z'), 3) << events;
        EXPECT_EQ(option_seen(r.state, 'a'), 0) << events;
    }
}

TEST_F(Dialogs, TheDialogKeeps511Characters) {
    const std::string text = "-q " + std::string(600, 'x') + " -z";
    PlayerRun r = run("0 dialog-ok " + text + "\n10 command 115\n");
    EXPECT_EQ(r.state["option_text"], text.substr(0, 511));
    EXPECT_EQ(option_seen(r.state, 'q'), 1);
    EXPECT_EQ(option_seen(r.state, 'z'), 0);
}

TEST_F(Dialogs, APackageOpenedLaterSeesTheOptions) {
    RunOptions o;
    o.events = "0 dialog-ok -k4\n5 command 115\n10 drop once.qls\n";
    PlayerRun r = box.run({}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.state["option_text"], "-k4");
    EXPECT_EQ(option_seen(r.state, 'k'), 1);
    EXPECT_EQ(option_value_seen(r.state, 'k'), 4);
}

TEST_F(Dialogs, ResetOptionsClearsTheTablesButNotTheText) {
    PlayerRun r = run("10 command 116\n");
    EXPECT_EQ(r.state["option_text"], "-z3 ");
    EXPECT_EQ(option_seen(r.state, 'z'), 0);
    EXPECT_EQ(option_value_seen(r.state, 'z'), 0);

    // The text then still stands in the next dialog, and Cancel keeps the
    // cleared tables.
    r = run("10 command 116\n20 command 115\n");
    EXPECT_EQ(r.state["option_text"], "-z3 ");
    EXPECT_EQ(option_seen(r.state, 'z'), 0);
}

TEST_F(Dialogs, TheAboutBoxTakesEitherAnswerAsOk) {
    // The About box uses up the first answer, whatever it is; the option
    // dialog after it gets the second.
    PlayerRun r = run("0 dialog-ok -a\n1 dialog-cancel\n10 command 103\n20 command 115\n");
    EXPECT_EQ(r.state["option_text"], "-z3 ");
    r = run("0 dialog-cancel\n1 dialog-ok -a\n10 command 103\n20 command 115\n");
    EXPECT_EQ(r.state["option_text"], "-a");
    // Without an answer it closes all the same.
    r = run("10 command 103\n20 dialog-ok -b\n30 command 115\n");
    EXPECT_EQ(r.state["option_text"], "-b");
}

}  // namespace
