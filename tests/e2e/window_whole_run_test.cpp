// One run through most of what the window does: dropped files and names
// from a second player while window and full-screen scripts run and while
// paused, Escape, the right button, mode switches, pause and Continue,
// Small size, a title choice and To Hed; then the queue, the state and the
// settings file written at the end.
#include "e2e/window_harness.h"

namespace {

using namespace window_e2e;
using V = std::vector<std::string>;

class WholeRun : public PlayerTest {};

TEST_F(WholeRun, QueueStateAndSettingsFile) {
    package("a.qls", SECONDS_FOREVER);
    package("b.qls", CLOCK_MARKS);
    package("c.qls", SECONDS_FOREVER);
    package("d.qls", SECONDS_FOREVER);
    settings_file({"SAVEINI=0", "GTYPE=2", "MSGBOX=1", "XPOS=200", "YPOS=100"});
    const std::string events =
        // a.qls runs in the DIB window: the drop ends it and b.qls, the head
        // of the queue, opens.
        "500 drop b.qls c.qls\n"
        // A second player's name ends b.qls; c.qls opens.
        "1000 instance d.qls\n"
        // Full screen: names wait while c.qls runs...
        "1200 command 201\n"
        "1400 instance a.qls\n"
        // ... but not while it is paused: d.qls, the head, opens.
        "1600 command 161\n"
        "2000 drop b.qls\n"
        // Escape ends d.qls (a.qls opens), the right button a.qls (b.qls).
        "2500 key-down 27\n2600 key-up 27\n"
        "3000 rbutton\n"
        // Back to the DIB window; pause b.qls at 0.5 s of its clock and go
        // on 200 ms later: its first mark comes at 4200 ms.
        "3200 command 202\n"
        "3500 command 161\n"
        "3700 command 162\n"
        "4000 command 166\n"
        "4100 command 223\n";
    const PlayResult r = play("a.qls", events + "4400 close\n");
    ASSERT_EQ(r.status, 0);
    const json& s = r.state;
    EXPECT_EQ(s["package_name"], "b.qls");
    EXPECT_FALSE(s["stopped"]);
    EXPECT_TRUE(r.pending().empty());
    EXPECT_EQ(r.variable(0), 1);
    EXPECT_EQ(r.variable(1), 0);
    EXPECT_TRUE(r.texts().empty()) << ::testing::PrintToString(r.texts());
    EXPECT_EQ(s["video_mode"], 3);
    EXPECT_EQ(s["driver_state"], 2);
    EXPECT_EQ(s["menu_checks"], json({163, 166, 202, 223}));
    EXPECT_EQ(s["window"], json({{"x", 200},
                                 {"y", 100},
                                 {"client_width", 320},
                                 {"client_height", 240},
                                 {"show", "normal"}}));
    EXPECT_EQ(s["cursor"], "arrow");
    EXPECT_EQ(s["settings"]["GTYPE"], 2);
    EXPECT_EQ(s["settings"]["HALFSIZE"], 1);
    EXPECT_EQ(s["settings"]["MENUTYPE"], 2);

    const std::string& f = r.settings_file;
    EXPECT_EQ(ini_value(f, "SAVEINI"), "0");
    EXPECT_EQ(ini_value(f, "GTYPE"), "2");
    EXPECT_EQ(ini_value(f, "HALFSIZE"), "1");
    EXPECT_EQ(ini_value(f, "MENUTYPE"), "2");
    EXPECT_EQ(ini_value(f, "MSGBOX"), "1");
    EXPECT_EQ(ini_value(f, "XPOS"), "200");
    EXPECT_EQ(ini_value(f, "YPOS"), "100");

    // To Hed at the same moment restarts b.qls: its first mark is cleared.
    const PlayResult restarted = play("a.qls", events + "4350 command 160\n4400 close\n");
    EXPECT_EQ(restarted.state["package_name"], "b.qls");
    EXPECT_FALSE(restarted.state["stopped"]);
    EXPECT_EQ(restarted.variable(0), 0);
}

}  // namespace
