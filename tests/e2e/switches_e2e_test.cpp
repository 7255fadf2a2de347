// The player's switches, through `tavro --headless`: every row of the
// second pass against a settings file that sets the opposite values, the
// "$" string, the first pass (CLEARINI, SKIPREADINI, ICHK) and where both
// passes stop.
#include <gtest/gtest.h>

#include "e2e/player_sandbox.h"

namespace {

using namespace sandbox;

// Two starting points: every flag off (sound too), and every flag on with
// saving on. VSYNCWAIT 7 shows any W switch.
const char* const ALL_OFF =
    "[TAVRO1]\nSAVEINI=1\nDEBUG=0\nFLIP=0\nUSEPCM=0\nMSGBOX=0\nLOOP=0\nHALFSIZE=0\nDINPUTAD=0\n"
    "VSYNCWAIT=7\n";
// SAVEINI=0 turns saving on, so a run that starts from this text writes the file again at exit.
// VSYNCWAIT is the same as in the other text, and both leave the remaining keys to their defaults.
const char* const ALL_ON =
    "[TAVRO1]\nSAVEINI=0\nDEBUG=1\nFLIP=1\nUSEPCM=1\nMSGBOX=1\nLOOP=1\nHALFSIZE=1\nDINPUTAD=1\n"
    "VSYNCWAIT=7\n";

// The map holds just the differences from a run of the same file without switches. An empty map
// therefore says that the words had no effect.
struct SwitchCase {
    const char* start;  // the settings file
    std::vector<std::string> words;
    std::map<std::string, int> changed;  // settings keys, and "close" for close_when_done
};

// The settings and close_when_done of a run, in one object.
json outcome(const PlayerRun& r) {
    // The close flag is not a setting and lies elsewhere in the state. Its lower-case key cannot
    // collide with a settings key, and one comparison then covers both.
    json o = r.state["settings"];
    o["close"] = r.state["close_when_done"];
    return o;
}

class Switches : public ::testing::Test {
protected:
    Sandbox box;

    // The file is written anew for each run, because a run with saving on changes it. A state that
    // could not be parsed gives an empty value, so the caller's comparison fails instead of the
    // lookup. The status is checked with EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    json run_from(const char* start, const std::vector<std::string>& words) {
        write_file(box.prog_ini(), start);
        PlayerRun r = box.run(words);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.state.is_discarded() ? json() : outcome(r);
    }

    // The expected result is a real run without switches plus the listed changes, so the cases
    // need not repeat the defaults. A misspelled key in a case would be added to the expected
    // object and make it fail.
    void check(const std::vector<SwitchCase>& cases) {
        // The key is the pointer, not the text, which works because the cases pass the same two
        // constants. It saves a second base run for a start already seen; an equal text at another
        // address would merely get a base run of its own.
        std::map<const char*, json> base;
        for (const SwitchCase& c : cases) {
            if (!base.count(c.start)) base[c.start] = run_from(c.start, {});
            json expected = base[c.start];
            for (const auto& [key, value] : c.changed) expected[key] = value;
            std::string shown;
            for (const std::string& w : c.words) shown += w + " ";
            EXPECT_EQ(run_from(c.start, c.words), expected) << shown;
        }
    }
};

// Switches start with - or / and ignore case. Some rows match on their first letters, so -lpx
// counts as LP, -SMSAVEINI as SM and -joystick as J, while others need the whole word. MB and
// SAVEINI work in reverse: -MB clears MSGBOX and -NOMB sets it, and -SAVEINI writes 0. The start
// is chosen so that the flag has to change.
TEST_F(Switches, SecondPassRowsSetTheirSetting) {
    // The number after W is read up to the first character that does not fit: -w12x gives 12, and
    // no digits give 0. A minus sign is accepted but a plus is not, so -W+5 is 0, although
    // VSYNCWAIT=+3 in the file is 3. 4294967297, 2^32 + 1, gives 1, which differs from the 7 in
    // the file.
    check({
        {ALL_OFF, {"-CLOSE"}, {{"close", 1}}},
        {ALL_OFF, {"-close"}, {{"close", 1}}},
        {ALL_OFF, {"/Close"}, {{"close", 1}}},
        {ALL_OFF, {"-DB"}, {{"DEBUG", 1}}},
        {ALL_OFF, {"-db"}, {{"DEBUG", 1}}},
        {ALL_OFF, {"/DBUG"}, {{"DEBUG", 1}}},
        {ALL_OFF, {"-FLIP"}, {{"FLIP", 1}}},
        {ALL_OFF, {"-flip"}, {{"FLIP", 1}}},
        {ALL_OFF, {"-LP"}, {{"LOOP", 1}}},
        {ALL_OFF, {"-lpx"}, {{"LOOP", 1}}},
        {ALL_ON, {"-MB"}, {{"MSGBOX", 0}}},
        {ALL_ON, {"-mbox"}, {{"MSGBOX", 0}}},
        {ALL_OFF, {"-NOMB"}, {{"MSGBOX", 1}}},
        {ALL_ON, {"-NOTSAVEINI"}, {{"SAVEINI", 1}}},
        {ALL_ON, {"-notsaveini"}, {{"SAVEINI", 1}}},
        {ALL_ON, {"-NOFLIP"}, {{"FLIP", 0}}},
        {ALL_ON, {"-NODB"}, {{"DEBUG", 0}}},
        {ALL_ON, {"-NOLP"}, {{"LOOP", 0}}},
        {ALL_ON, {"-NOSM"}, {{"HALFSIZE", 0}}},
        {ALL_ON, {"-NOPCM"}, {{"USEPCM", 0}}},
        {ALL_ON, {"/NoPcm"}, {{"USEPCM", 0}}},
        {ALL_ON, {"-N"}, {{"USEPCM", 0}}},
        {ALL_ON, {"-n"}, {{"USEPCM", 0}}},
        {ALL_OFF, {"-PCM"}, {{"USEPCM", 1}}},
        {ALL_OFF, {"/pcm"}, {{"USEPCM", 1}}},
        {ALL_OFF, {"-SM"}, {{"HALFSIZE", 1}}},
        {ALL_OFF, {"-smx"}, {{"HALFSIZE", 1}}},
        {ALL_OFF, {"-SMSAVEINI"}, {{"HALFSIZE", 1}}},
        {ALL_OFF, {"-SAVEINI"}, {{"SAVEINI", 0}}},
        {ALL_OFF, {"-saveini"}, {{"SAVEINI", 0}}},
        {ALL_OFF, {"-J"}, {{"DINPUTAD", 1}}},
        {ALL_OFF, {"-joystick"}, {{"DINPUTAD", 1}}},
        {ALL_OFF, {"/J0"}, {{"DINPUTAD", 1}}},
        {ALL_OFF, {"-W5"}, {{"VSYNCWAIT", 5}}},
        {ALL_OFF, {"/w007"}, {{"VSYNCWAIT", 7}}},
        {ALL_OFF, {"-W"}, {{"VSYNCWAIT", 0}}},
        {ALL_OFF, {"-W-3"}, {{"VSYNCWAIT", -3}}},
        {ALL_OFF, {"-w12x"}, {{"VSYNCWAIT", 12}}},
        {ALL_OFF, {"-Wx"}, {{"VSYNCWAIT", 0}}},
        {ALL_OFF, {"-W-"}, {{"VSYNCWAIT", 0}}},
        {ALL_OFF, {"-W+5"}, {{"VSYNCWAIT", 0}}},
        {ALL_OFF, {"-W4294967297"}, {{"VSYNCWAIT", 1}}},
        // Later switches override earlier ones.
        {ALL_OFF, {"-DB", "-NODB"}, {}},
        {ALL_OFF, {"-NODB", "-DB"}, {{"DEBUG", 1}}},
        {ALL_OFF, {"-W3", "-W"}, {{"VSYNCWAIT", 0}}},
        {ALL_OFF,
         {"-CLOSE", "-DB", "/FLIP", "-LP", "-NOMB", "-PCM", "-SM", "-SAVEINI", "-J", "-W2"},
         {{"close", 1},
          {"DEBUG", 1},
          {"FLIP", 1},
          {"LOOP", 1},
          {"MSGBOX", 1},
          {"USEPCM", 1},
          {"HALFSIZE", 1},
          {"SAVEINI", 0},
          {"DINPUTAD", 1},
          {"VSYNCWAIT", 2}}},
    });
}

// A near miss must leave the settings as they are and still let the player end with status 0. The
// start is again one where a wrong match would show: -M runs from ALL_ON, because MB would clear
// MSGBOX. The ICHK words belong to the first pass and change no setting here.
TEST_F(Switches, WordsThatMatchNoRowAreIgnored) {
    check({
        {ALL_OFF, {"-CLOSED"}, {}},
        {ALL_OFF, {"-CLOS"}, {}},
        {ALL_OFF, {"-C"}, {}},
        {ALL_OFF, {"-DEBUG"}, {}},
        {ALL_OFF, {"-D"}, {}},
        {ALL_OFF, {"-FLIPS"}, {}},
        {ALL_OFF, {"-F"}, {}},
        {ALL_OFF, {"-LOOP"}, {}},
        {ALL_OFF, {"-L"}, {}},
        {ALL_ON, {"-M"}, {}},
        {ALL_ON, {"-MSGBOX"}, {}},
        {ALL_OFF, {"-NOMBX"}, {}},
        {ALL_ON, {"-NOSAVEINI"}, {}},
        {ALL_ON, {"-NOPCMS"}, {}},
        {ALL_ON, {"-NO"}, {}},
        {ALL_ON, {"-NODBX"}, {}},
        {ALL_ON, {"-NOJ"}, {}},
        {ALL_ON, {"-NX"}, {}},
        {ALL_OFF, {"-PCMX"}, {}},
        {ALL_OFF, {"-P"}, {}},
        {ALL_OFF, {"-S"}, {}},
        {ALL_OFF, {"-SAVEINIX"}, {}},
        {ALL_OFF, {"-SAVE"}, {}},
        {ALL_OFF, {"-X5"}, {}},
        {ALL_OFF, {"-Q"}, {}},
        {ALL_OFF, {"-1"}, {}},
        {ALL_OFF, {"-"}, {}},
        {ALL_OFF, {"-ICHK0"}, {}},
        {ALL_OFF, {"-ichk2"}, {}},
        {ALL_OFF, {"-\xe3\x81\x82"}, {}},
    });
}

// The positions are close, DEBUG, FLIP, USEPCM, MSGBOX, LOOP, HALFSIZE, SAVEINI and DINPUTAD. A ?
// leaves the flag alone, 0 clears it and another character sets it, so -$1?0 sets close, skips
// DEBUG and clears FLIP. Values go in directly: 1 in the fifth place sets MSGBOX and 0 in the
// eighth turns saving on. Flags that already have the value are left out of the expected changes.
TEST_F(Switches, DollarStringSetsNineFlagsByPosition) {
    check({
        {ALL_OFF, {"-$"}, {}},
        {ALL_OFF, {"-$1"}, {{"close", 1}}},
        {ALL_OFF, {"-$?1"}, {{"DEBUG", 1}}},
        {ALL_OFF, {"-$??1"}, {{"FLIP", 1}}},
        {ALL_OFF, {"-$???1"}, {{"USEPCM", 1}}},
        {ALL_OFF, {"-$????1"}, {{"MSGBOX", 1}}},
        {ALL_OFF, {"-$?????1"}, {{"LOOP", 1}}},
        {ALL_OFF, {"-$??????1"}, {{"HALFSIZE", 1}}},
        {ALL_OFF, {"-$???????0"}, {{"SAVEINI", 0}}},
        {ALL_OFF, {"-$????????1"}, {{"DINPUTAD", 1}}},
        {ALL_OFF, {"-$?????????1"}, {}},  // a tenth character is not read
        {ALL_OFF, {"/$x"}, {{"close", 1}}},
        {ALL_OFF, {"-$ab"}, {{"close", 1}, {"DEBUG", 1}}},
        {ALL_OFF,
         {"-$111111111"},
         {{"close", 1},
          {"DEBUG", 1},
          {"FLIP", 1},
          {"USEPCM", 1},
          {"MSGBOX", 1},
          {"LOOP", 1},
          {"HALFSIZE", 1},
          {"DINPUTAD", 1}}},
        {ALL_ON, {"-$?????????"}, {}},
        {ALL_ON, {"-$1?0"}, {{"close", 1}, {"FLIP", 0}}},
        {ALL_ON, {"-$???????1"}, {{"SAVEINI", 1}}},
        {ALL_ON, {"-CLOSE", "-$0"}, {}},
        {ALL_ON, {"-CLOSE", "-$?"}, {{"close", 1}}},
        {ALL_ON,
         {"-$0000000000"},
         {{"DEBUG", 0},
          {"FLIP", 0},
          {"USEPCM", 0},
          {"MSGBOX", 0},
          {"LOOP", 0},
          {"HALFSIZE", 0},
          {"DINPUTAD", 0}}},
    });
}

// The built-in values, as CLEARINI writes them (a new file: the keys in the
// order the settings are written).
const char* const CLEARED =
    "[TAVRO1]\nSAVEINI=0\nDEBUG=0\nFLIP=0\nUSEPCM=1\nMSGBOX=0\nLOOP=0\nHALFSIZE=0\nVSYNCWAIT=0\n"
    "GTYPE=0\nSYSPALUSE=0\nMENUTYPE=0\nDINPUTAD=0\nbutton0=\nbutton1=\nbutton2=\nbutton3=\n"
    "button4=\nbutton5=\nXPOS=0\nYPOS=0\n";

// These differ from the values used when a key is missing from the file: VSYNCWAIT is 0 instead of
// 1, the button names are empty and SAVEINI is 0. A run that skipped the file can thus be told
// from one that read a file without keys.
const json BUILT_IN = {
    {"SAVEINI", 0},  {"DEBUG", 0},    {"FLIP", 0},      {"USEPCM", 1},    {"MSGBOX", 0},
    {"LOOP", 0},     {"HALFSIZE", 0}, {"DINPUTAD", 0},  {"VSYNCWAIT", 0}, {"XPOS", 0},
    {"YPOS", 0},     {"GTYPE", 0},    {"SYSPALUSE", 0}, {"MENUTYPE", 0},  {"button0", ""},
    {"button1", ""}, {"button2", ""}, {"button3", ""},  {"button4", ""},  {"button5", ""},
};

// The object is taken by value, so the shared constant passed in stays as it is.
json with(json j, const std::map<std::string, int>& changes) {
    for (const auto& [k, v] : changes) j[k] = v;
    return j;
}

// The file is made even though none was there, and the same run then reads it. As it holds
// SAVEINI=0, saving is on, and the write at exit must leave the same text.
TEST_F(Switches, ClearIniWritesTheBuiltInValuesThenTheyAreRead) {
    PlayerRun r = box.run({"-CLEARINI"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(read_file(box.prog_ini()), CLEARED);
    EXPECT_EQ(r.state["settings"], BUILT_IN);

    // Over a file of its own: the values replaced in place, the rest kept.
    write_file(box.prog_ini(),
               "; mine\n[Other]\nDEBUG=1\n[TAVRO1]\nDEBUG=1\nfoo=bar\nbutton0=a\nSAVEINI=1\n");
    r = box.run({"/clearini"});
    // DEBUG, button0 and SAVEINI keep their places in [TAVRO1], foo=bar stays between them, and
    // the missing keys follow in the usual order. The DEBUG=1 under [Other] is a different key and
    // is not touched.
    EXPECT_EQ(read_file(box.prog_ini()),
              "; mine\n[Other]\nDEBUG=1\n[TAVRO1]\nDEBUG=0\nfoo=bar\nbutton0=\nSAVEINI=0\n"
              "FLIP=0\nUSEPCM=1\nMSGBOX=0\nLOOP=0\nHALFSIZE=0\nVSYNCWAIT=0\nGTYPE=0\n"
              "SYSPALUSE=0\nMENUTYPE=0\nDINPUTAD=0\nbutton1=\nbutton2=\nbutton3=\nbutton4=\n"
              "button5=\nXPOS=0\nYPOS=0\n");
    EXPECT_EQ(r.state["settings"], BUILT_IN);
}

TEST_F(Switches, ClearIniThenSkipReadIniRunsOnTheBuiltInValues) {
    write_file(box.prog_ini(), "[TAVRO1]\nDEBUG=1\nVSYNCWAIT=5\n");
    PlayerRun r = box.run({"-CLEARINI", "-SKIPREADINI", "-FLIP"});
    ASSERT_EQ(r.status, 0);
    // Skipping the read leaves SAVEINI at 1 in the running player although the file just written
    // says 0. That is why saving is off and the FLIP set by the switch does not reach the file.
    EXPECT_EQ(r.state["settings"], with(BUILT_IN, {{"SAVEINI", 1}, {"FLIP", 1}}));
    // Rewritten at once and not written at exit (FLIP stays 0 in the file).
    EXPECT_EQ(read_file(box.prog_ini()),
              "[TAVRO1]\nDEBUG=0\nVSYNCWAIT=0\nSAVEINI=0\nFLIP=0\nUSEPCM=1\nMSGBOX=0\nLOOP=0\n"
              "HALFSIZE=0\nGTYPE=0\nSYSPALUSE=0\nMENUTYPE=0\nDINPUTAD=0\nbutton0=\nbutton1=\n"
              "button2=\nbutton3=\nbutton4=\nbutton5=\nXPOS=0\nYPOS=0\n");
}

// The file asks for saving with SAVEINI=0, but that line is not read, so the player runs with
// SAVEINI 1 and leaves the file alone. VSYNCWAIT and button0 must show the built-in values, not
// the 5 and the "a" of the file.
TEST_F(Switches, SkipReadIniNeitherReadsNorWrites) {
    const std::string file = "[TAVRO1]\nSAVEINI=0\nDEBUG=1\nVSYNCWAIT=5\nbutton0=a\n";
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"-SKIPREADINI"}, {"/skipreadini", "-DB"}}) {
        write_file(box.prog_ini(), file);
        PlayerRun r = box.run(words);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.state["settings"],
                  with(BUILT_IN, {{"SAVEINI", 1}, {"DEBUG", words.size() > 1 ? 1 : 0}}));
        EXPECT_EQ(read_file(box.prog_ini()), file);
    }
}

// The second pass can turn saving back on after the first has skipped the file. The values written
// are then the built-in ones, so the DEBUG=1 that was not read is replaced by 0.
TEST_F(Switches, SkipReadIniThenSaveIniWritesAtExit) {
    write_file(box.prog_ini(), "[TAVRO1]\nSAVEINI=1\nDEBUG=1\n");
    PlayerRun r = box.run({"-SKIPREADINI", "-SAVEINI"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["settings"], BUILT_IN);
    EXPECT_EQ(read_file(box.prog_ini()),
              "[TAVRO1]\nSAVEINI=0\nDEBUG=0\nFLIP=0\nUSEPCM=1\nMSGBOX=0\nLOOP=0\nHALFSIZE=0\n"
              "VSYNCWAIT=0\nGTYPE=0\nSYSPALUSE=0\nMENUTYPE=0\nDINPUTAD=0\nbutton0=\nbutton1=\n"
              "button2=\nbutton3=\nbutton4=\nbutton5=\nXPOS=0\nYPOS=0\n");
}

TEST_F(Switches, BothPassesStopAtTheFirstWordThatIsNoSwitch) {
    box.put("game.qls", options_package(false));
    write_file(box.prog_ini(), ALL_OFF);
    // The file name ends the switches. Had the first pass gone on, -CLEARINI would have rewritten
    // the file and -SKIPREADINI would have given a VSYNCWAIT of 0; had the second gone on, FLIP
    // would be 1. The words after the name reach the scripts as one text, each followed by a
    // blank.
    PlayerRun r = box.run({"-DB", "game.qls", "-FLIP", "-CLEARINI", "-SKIPREADINI", "-x5"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.state["settings"]["DEBUG"], 1);
    EXPECT_EQ(r.state["settings"]["FLIP"], 0);
    EXPECT_EQ(r.state["settings"]["VSYNCWAIT"], 7);  // the file was read, not cleared
    EXPECT_EQ(read_file(box.prog_ini()), ALL_OFF);
    // They are the scripts' input options instead.
    EXPECT_EQ(r.state["option_text"], "-FLIP -CLEARINI -SKIPREADINI -x5 ");
    EXPECT_EQ(option_seen(r.state, 'f'), 1);
    EXPECT_EQ(option_value_seen(r.state, 'x'), 5);

    // -x5 before the file is a switch with no row, not an input option.
    r = box.run({"-x5", "game.qls"});
    EXPECT_EQ(r.state["current_file"], "game.qls");
    EXPECT_EQ(r.state["option_text"], "");
    EXPECT_EQ(option_seen(r.state, 'x'), 0);
}

// ICHK in the first pass, against a player that already runs: the names
// this start would hand over are printed as "instance: NAME".
TEST_F(Switches, InstanceCheckFollowsIchk) {
    // The script sets variable 0 to 1, so that variable tells below whether this start ran the
    // script itself.
    box.put("a.qls", script_package({"=@0,1"}));
    // The two flags give three outcomes: run as a player of its own, hand the name over, or, with
    // both false, end quietly without doing either.
    struct Case {
        std::vector<std::string> words;
        bool own_player;  // runs as a player of its own
        bool hands_over;  // sends a.qls to the running player
    };
    // One character decides: 0 runs a player of its own, 2 ends without handing over, and the
    // others tried, or none, act like 1. So -ICHK02 is read as 0. With two such switches the later
    // one counts, and after the file name it is no switch any more.
    const Case cases[] = {
        {{"a.qls"}, false, true},
        {{"-ICHK1", "a.qls"}, false, true},
        {{"-ICHK0", "a.qls"}, true, false},
        {{"/ichk0", "a.qls"}, true, false},
        {{"-ICHK2", "a.qls"}, false, false},
        {{"-Ichk2", "a.qls"}, false, false},
        {{"-ICHK3", "a.qls"}, false, true},
        {{"-ICHKx", "a.qls"}, false, true},
        {{"-ICHK", "a.qls"}, false, true},
        {{"-ICHK02", "a.qls"}, true, false},  // only the character right after ICHK
        {{"-ICHK2", "-ICHK0", "a.qls"}, true, false},
        {{"-ICHK0", "-ICHK1", "a.qls"}, false, true},
        {{"a.qls", "-ICHK0"}, false, true},  // an input option, not a switch
    };
    RunOptions o;
    o.own = {"--running-player"};
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& w : c.words) shown += w + " ";
        SCOPED_TRACE(shown);
        PlayerRun r = box.run(c.words, o);
        // Status 0 is expected in all three outcomes; leaving the work to the running player, or
        // doing nothing, is not an error.
        EXPECT_EQ(r.status, 0);
        // The name printed is the path under the working directory, not the bare word from the
        // command line.
        EXPECT_EQ(r.out, c.hands_over ? "instance: " + (box.work / "a.qls").string() + "\n" : "");
        // A start that does not become a player of its own still reports a state, with variable 0
        // at 0, no current file and a window width of 0.
        EXPECT_EQ(r.state["variables"][0], c.own_player ? 1 : 0);
        EXPECT_EQ(r.state["current_file"], c.own_player ? "a.qls" : "");
        EXPECT_EQ(r.state["window"]["client_width"], c.own_player ? 320 : 0);
    }
}

}  // namespace
