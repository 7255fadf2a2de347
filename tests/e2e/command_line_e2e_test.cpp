// The player's command line after the switches: the start file, the queued
// packages, the input options; the hand-over to a player that already runs;
// the program's own options, its exit codes and its messages.
#include <gtest/gtest.h>

#include "e2e/player_sandbox.h"

namespace {

using namespace sandbox;

// Runs the player once per command line in a sandbox and checks what comes back: the exit status,
// the two output streams and the state report, read as JSON. Tests put packages into the work
// directory, pass the program's own options and event script through RunOptions, and compare
// fields of the report. Each test gets a new Sandbox, but the runs within one test share its
// files, so a package or settings file written early is still there for later runs.
class CommandLine : public ::testing::Test {
protected:
    Sandbox box;
};

// No time limit is passed: with no package to run and no event to come, the run ends by itself.
TEST_F(CommandLine, NoArgumentsShowTheTitleAndEndAtOnce) {
    PlayerRun r = box.run({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.state["current_file"], "");
    EXPECT_EQ(r.state["pending"], json::array());
    EXPECT_EQ(r.state["stopped"], true);
    EXPECT_EQ(r.state["messages"], json::array());
    EXPECT_EQ(r.state["option_text"], "");
    EXPECT_EQ(r.state["steps"], 0);
    EXPECT_GE(r.state["frames"], 1);  // the title was painted
    EXPECT_EQ(r.state["window"]["client_width"], 320);
    EXPECT_EQ(r.state["window"]["client_height"], 240);
}

TEST_F(CommandLine, StartFileQueuedPackagesAndInputOptions) {
    // The start package keeps running, so the queue is seen as the command
    // line left it.
    box.put("game.qls", options_package(true));
    RunOptions o;
    // The script would go on for good, so the clock limit is what ends the run and leaves
    // `stopped` false.
    o.own = {"--max-ms", "100"};
    PlayerRun r = box.run({"-NOPCM", "game.qls", "a.qls", "b.qls", "-x5", "-ab"}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.state["settings"]["USEPCM"], 0);
    EXPECT_EQ(r.state["current_file"], "game.qls");
    EXPECT_EQ(r.state["package_name"], "game.qls");
    EXPECT_EQ(r.state["stopped"], false);
    EXPECT_EQ(r.state["pending"], json::array({"a.qls", "b.qls"}));
    // The words are joined with a space after each one, the last included.
    EXPECT_EQ(r.state["option_text"], "-x5 -ab ");
    EXPECT_EQ(option_seen(r.state, 'x'), 1);
    EXPECT_EQ(option_value_seen(r.state, 'x'), 5);
    // -ab counts as the letter a and as the pair ab, but not as the letter b.
    EXPECT_EQ(option_seen(r.state, 'a'), 1);
    EXPECT_EQ(r.state["variables"][52], 1);  // Oab
    EXPECT_EQ(option_seen(r.state, 'b'), 0);
}

TEST_F(CommandLine, WordsAfterTheInputOptionsAreIgnored) {
    box.put("game.qls", options_package(true));
    RunOptions o;
    o.own = {"--max-ms", "50"};
    struct Case {
        std::vector<std::string> words;
        json pending;
        std::string option_text;
    };
    // The first word with a dash or slash after the start file closes the queue and opens the
    // option text; the next plain word ends the reading. So in the third row b.qls is queued and
    // /y3 kept, while c.qls and -z are dropped. -DB in this place is an input option too, not the
    // switch, which is why DEBUG stays 0 below.
    const Case cases[] = {
        {{"game.qls"}, json::array(), ""},
        {{"game.qls", "-DB"}, json::array(), "-DB "},
        {{"game.qls", "b.qls", "/y3", "c.qls", "-z"}, json::array({"b.qls"}), "/y3 "},
        {{"game.qls", "-y", "b.qls", "-z"}, json::array(), "-y "},
        {{"game.qls", "x", "y", "z"}, json::array({"x", "y", "z"}), ""},
    };
    for (const Case& c : cases) {
        PlayerRun r = box.run(c.words, o);
        EXPECT_EQ(r.state["pending"], c.pending) << c.words.size();
        EXPECT_EQ(r.state["option_text"], c.option_text);
        EXPECT_EQ(r.state["settings"]["DEBUG"], 0);
        EXPECT_EQ(option_seen(r.state, 'z'), 0);
        // The bool compares as 0 or 1. The last row queues a file named y, which must not count as
        // an option.
        EXPECT_EQ(option_seen(r.state, 'y'), c.option_text.find('y') != std::string::npos);
    }
}

TEST_F(CommandLine, OptionTextKeeps511Characters) {
    box.put("game.qls", options_package(false));
    // "-b " then 200 times "-cc " (800 characters) then "-z ": cut at 511,
    // so -z is never read.
    std::vector<std::string> words = {"game.qls", "-b"};
    for (int i = 0; i < 200; ++i) words.push_back("-cc");
    words.push_back("-z");
    PlayerRun r = box.run(words);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = r.state["option_text"];
    // "-b " takes 3 characters and 127 words of 4 take 508, so the cut at 511 falls between two
    // words and leaves no half option.
    EXPECT_EQ(text.size(), 511u);
    EXPECT_EQ(text.substr(0, 11), "-b -cc -cc ");
    EXPECT_EQ(option_seen(r.state, 'b'), 1);
    EXPECT_EQ(option_seen(r.state, 'c'), 1);
    EXPECT_EQ(option_seen(r.state, 'z'), 0);
}

TEST_F(CommandLine, NamesHaveNoLengthLimit) {
    // The shell keeps whole names however long (the loader has its own
    // limit on what it opens, and says so).
    const std::string part(200, 'd');
    // 606 characters: three parts of 200, two slashes and the extension.
    const std::string name = part + "/" + part + "/" + part + ".qls";
    const std::string queued(2000, 'q');
    RunOptions o;
    // A package left in the queue after a failed start file keeps the run going, so it needs a
    // limit to end.
    o.own = {"--max-ms", "10"};
    PlayerRun r = box.run({name, queued}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.state["current_file"], name);
    EXPECT_EQ(r.state["pending"], json::array({queued}));
    // One message, for the start file alone: the queued name was not tried.
    ASSERT_EQ(r.state["messages"].size(), 1u);
    EXPECT_EQ(r.state["messages"][0]["text"], "Cannot open input file (" + name + ")\n");
}

TEST_F(CommandLine, AWordBeginningWithASlashIsASwitchUnlessItIsAPath) {
    // The script stores 7 in variable 0, which tells a file that was loaded and run from one that
    // was merely named.
    box.put("a.qls", script_package({"=@0,7"}));
    const std::string absolute = (box.work / "a.qls").string();
    struct Case {
        std::vector<std::string> words;
        std::string current_file;
        int debug;
    };
    const Case cases[] = {
        {{absolute}, absolute, 0},         // a second '/': a path
        {{"/DB", absolute}, absolute, 1},  // a switch, then the path
        {{"/a.qls"}, "", 0},               // nothing of that name: a switch with no row
        {{"/DB", "./a.qls"}, "./a.qls", 1},
    };
    for (const Case& c : cases) {
        PlayerRun r = box.run(c.words);
        EXPECT_EQ(r.state["current_file"], c.current_file) << c.words.back();
        EXPECT_EQ(r.state["variables"][0], c.current_file.empty() ? 0 : 7);
        EXPECT_EQ(r.state["settings"]["DEBUG"], c.debug);
    }
}

TEST_F(CommandLine, ASecondStartHandsItsNamesToTheRunningPlayer) {
    write_file(box.prog_ini(), "[TAVRO1]\nSAVEINI=0\n");
    // Kept as the reference: every hand-over run in the loop must leave the settings file exactly
    // like this.
    const std::string ini = read_file(box.prog_ini());
    RunOptions o;
    // Makes the run behave as if another player were already there; each name it hands over
    // appears on stdout as an "instance:" line.
    o.own = {"--running-player"};
    const std::string here = box.work.string();
    struct Case {
        std::vector<std::string> words;
        std::string out;
    };
    // Relative names get the work directory put in front and are not tidied up, so ../b.qls keeps
    // its dots; absolute ones pass unchanged. Unlike in a normal start, a name after an input
    // option still counts: "c d.qls" follows -x5 and is handed over. With -ICHK2 nothing is handed
    // over, yet the exit status is still 0.
    const Case cases[] = {
        {{}, ""},
        {{"-DB"}, ""},
        {{"-DB", "a.qls"}, "instance: " + here + "/a.qls\n"},
        {{"-NOPCM", "a.qls", "../b.qls", "-x5", "c d.qls", "-ab"},
         "instance: " + here + "/a.qls\ninstance: " + here + "/../b.qls\ninstance: " + here +
             "/c d.qls\n"},
        {{"/DB", "/srv/games/x.qls", "y.qls"},
         "instance: /srv/games/x.qls\ninstance: " + here + "/y.qls\n"},
        {{"-ICHK2", "a.qls"}, ""},
    };
    for (const Case& c : cases) {
        PlayerRun r = box.run(c.words, o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        // It never showed a window, nor read or wrote the settings.
        EXPECT_EQ(r.state["window"]["client_width"], 0);
        EXPECT_EQ(r.state["settings"]["SAVEINI"], 0);  // the built-in value
        EXPECT_EQ(r.state["menu_checks"], json::array());
        EXPECT_EQ(read_file(box.prog_ini()), ini);
    }
    // CLEARINI acts before the check.
    PlayerRun r = box.run({"-CLEARINI", "a.qls"}, o);
    EXPECT_EQ(r.out, "instance: " + here + "/a.qls\n");
    // This run changes the file, so it has to come after the loop that compares against `ini`.
    EXPECT_NE(read_file(box.prog_ini()), ini);
}

TEST_F(CommandLine, HelpVersionAndNoHeadless) {
    RunOptions bare;
    // Leaves out the options the sandbox otherwise passes, so that the words given to each run
    // decide the outcome.
    bare.headless = false;
    bare.program_dir = false;
    bare.state = false;
    PlayerRun r = box.run({"--help"}, bare);
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match at the start alone, which makes this a starts-with test.
    EXPECT_EQ(r.out.rfind("Usage: tavro", 0), 0u);
    for (const char* option :
         {"--headless", "--frames", "--state", "--events", "--max-ms", "--seed", "--wav",
          "--program-dir", "--second-path", "--running-player"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;

    r = box.run({"--version"}, bare);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("tavro ") + TAVRO_VERSION + "\n");

    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{}, {"a.qls"}, {"--state", "s.json", "-DB"}}) {
        // Without --headless the program refuses to start, whether or not there are other words,
        // and says so in one line.
        r = box.run(words, bare);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

// A bad own option or event script: exit 2 and one line on stderr that
// names it; nothing runs.
TEST_F(CommandLine, BadOwnOptionsAndEventScriptsAreRefused) {
    struct Case {
        std::vector<std::string> own;
        std::string events;
        std::string named;  // in the message
    };
    const Case cases[] = {
        {{"--bogus"}, "", "--bogus"},
        {{"--max-ms"}, "", "--max-ms"},
        {{"--max-ms", "ten"}, "", "--max-ms"},
        {{"--max-ms", "-1"}, "", "--max-ms"},
        {{"--max-ms", "4294967296"}, "", "--max-ms"},
        {{"--max-ms="}, "", "--max-ms"},
        {{"--seed", "4294967296"}, "", "--seed"},
        {{"--seed", "0x10"}, "", "--seed"},
        {{"--headless=1"}, "", "--headless"},
        {{"--second-path=yes"}, "", "--second-path"},
        {{"--state"}, "", "--state"},
        {{"--"}, "", "--"},
        {{"--frames", "../events.txt"}, "0 close\n", "--frames"},  // a file
        {{}, "ten close\n", "line 1"},
        {{}, "0 close\n# note\n\n10\n", "line 4"},
        {{}, "10 jump\n", "line 1"},
        {{}, "10 close now\n", "line 1"},
        {{}, "10 key-down 256\n", "line 1"},
        {{}, "10 key-down\n", "line 1"},
        {{}, "10 key-up 1 2\n", "line 1"},
        {{}, "10 command x\n", "line 1"},
        {{}, "10 joystick -1\n", "line 1"},
        {{}, "10 drop\n", "line 1"},
        {{}, "10 instance\n", "line 1"},
        {{}, "10 open-dialog\n", "line 1"},
        {{}, "-5 close\n", "line 1"},
        {{}, "4294967296 close\n", "line 1"},
    };
    for (const Case& c : cases) {
        RunOptions o;
        o.own = c.own;
        o.events = c.events;
        PlayerRun r = box.run({}, o);
        // Names the failing row by its option, or by its script when it has no option.
        SCOPED_TRACE(c.own.empty() ? c.events : c.own[0]);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("tavro: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // A discarded JSON value stands for a report that was never written.
        EXPECT_TRUE(r.state.is_discarded());  // nothing ran
    }
    // An event script that is not there, or not a file.
    for (const std::string& path : {std::string("missing.txt"), box.work.string()}) {
        RunOptions o;
        // Passed as an own option because `events` holds the text of a script, not a path.
        o.own = {"--events", path};
        PlayerRun r = box.run({}, o);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("--events"), std::string::npos) << r.err;
    }
}

TEST_F(CommandLine, EveryEventKindIsAccepted) {
    RunOptions o;
    // The lines also vary in form: a CR before the LF, leading spaces, a key number in hex (0x41
    // is 65), a quoted name with a space and several names after one drop.
    o.events =
        "# every kind, in no particular order\r\n"
        "  5 key-down 65\n5 key-up 0x41\n6 lbutton-down\n6 lbutton-up\n7 rbutton\n"
        "8 drop \"x y.qls\" z.qls\n9 instance w.qls\n10 command 103\n11 joystick 0\n"
        "12 activate\n13 deactivate\n14 dialog-ok -a -b\n15 dialog-cancel\n"
        "16 open-dialog p.qls\n17 open-dialog-cancel\n40 close\n";
    PlayerRun r = box.run({}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    // The time of the last line, so no earlier event ended the run.
    EXPECT_EQ(r.state["clock_ms"], 40);
}

// Numbers with leading zeros are decimal, not octal.
TEST_F(CommandLine, EventNumbersAreDecimal) {
    RunOptions o;
    // Read as octal, 010 would close the window at 8 ms.
    o.events = "010 close\n";
    PlayerRun r = box.run({}, o);
    EXPECT_EQ(r.state["clock_ms"], 10);
    // 08 and 09 are not octal numbers at all, so an octal reader would stumble over these lines.
    o.events = "08 key-down 065\n09 close\n";
    r = box.run({}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.state["clock_ms"], 9);
}

TEST_F(CommandLine, StateThatCannotBeWrittenEndsWithOne) {
    RunOptions o;
    // Turns off the sandbox's own --state so that the path below is the one used.
    o.state = false;
    o.own = {"--state", (box.root / "no" / "such" / "dir" / "s.json").string()};
    PlayerRun r = box.run({}, o);
    // 1 and not the 2 of a refused option: the option is well formed, and it is the writing that
    // fails.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("state"), std::string::npos);
}

}  // namespace
