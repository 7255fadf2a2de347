/*
 * Checks the way from a joystick to the keys a script can test. Button texts in the settings
 * become key codes in the button map, and the joystick word is turned into key latches through
 * that map. The fixture's key helper puts a symbol into the word code and runs the script's key
 * test, which samples the joystick on the way, so one call covers the whole path. The tests share
 * the global settings, joystick, headless and expression state, so the map must be rebuilt after
 * each change of the texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/word_code.h"
#include "config/settings.h"
#include "input/joystick.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "platform/headless/headless.h"
#include "support/engine_fixture.h"

namespace {

TEST(KeyAssignment, MapsEachButtonString) {
    struct Case {
        std::string text;
        uint8_t key;
    };
    // Capital S, R, E, T and B pick special keys, while lower-case letters give plain letter keys:
    // "R" is 0x0D but "r" is 'R'. The value for a lone "F" equals 0x70 + 0 - '0' = 0x40, the
    // F-digit sum with a zero character as its digit.
    const Case cases[] = {
        {"S", 0x20},  {"R", 0x0D}, {"E", 0x1B}, {"T", 0x09}, {"B", 0x08}, {"F0", 0x70},
        {"F9", 0x79}, {"q", 'Q'},  {"a", 'A'},  {"z", 'Z'},  {"Z", 0},    {"0", '0'},
        {"9x", '9'},  {"", 0},     {"F", 0x40}, {"r", 'R'},  {" S", 0},   {"\xff", 0},
    };
    for (const Case& c : cases) {
        settings.button = {c.text, "", "", "", "", c.text};
        map_joystick_buttons();
        EXPECT_EQ(joystick.JoystickButtonMap[0], c.key) << '"' << c.text << '"';
        EXPECT_EQ(joystick.JoystickButtonMap[5], c.key) << '"' << c.text << '"';
        EXPECT_EQ(joystick.JoystickButtonMap[1], 0);
    }
    // Before a settings file is read the texts are empty: no button has a key.
    settings = Settings{};
    map_joystick_buttons();
    EXPECT_EQ(joystick.JoystickButtonMap, (std::array<uint8_t, 6>{}));
    settings.button = DEFAULT_BUTTON_TEXTS;
    map_joystick_buttons();
    EXPECT_EQ(joystick.JoystickButtonMap,
              (std::array<uint8_t, 6>{0x20, 0x0D, 0x1B, 0x09, 0x70, 0x79}));
}

class Joystick : public ::testing::Test {
protected:
    void SetUp() override {
        reset_headless_engine();
        headless.joystick_present = true;
        settings.button = DEFAULT_BUTTON_TEXTS;
        map_joystick_buttons();
        ASSERT_EQ(load_dinput(), 1);
        ASSERT_EQ(open_joystick(), 1);
        joystick.input_flags = INPUT_LIBRARY_LOADED | INPUT_JOYSTICK_ACQUIRED;
    }
    void TearDown() override {
        close_joystick();
        unload_dinput();
    }
    // Reads one key symbol through the script's key test.
    static int key(std::vector<uint32_t> symbol) {
        // The symbol goes to word 0 and the code pointer is set back there, so successive calls
        // don't depend on where the last one stopped.
        for (size_t i = 0; i < symbol.size(); ++i) word_code[i] = symbol[i];
        interpreter.code_pointer = 0;
        return read_key();
    }
};

TEST_F(Joystick, LoadsOnceAndOpensOnlyWhenLoaded) {
    EXPECT_EQ(load_dinput(), 0);
    close_joystick();
    unload_dinput();
    EXPECT_EQ(open_joystick(), 0);
    EXPECT_EQ(load_dinput(), 1);
    headless.joystick_present = false;
    EXPECT_EQ(open_joystick(), 0);
    EXPECT_EQ(read_joystick(), 0u);
    headless.joystick_word = JOY_LEFT;
    poll_joystick();  // no joystick: latches untouched
    EXPECT_EQ(expressions.key_latch[0x34], 0);
}

TEST_F(Joystick, DirectionsAndButtonsDriveTheKeySymbols) {
    struct Case {
        uint32_t word;
        std::vector<uint32_t> symbol;
    };
    const Case cases[] = {
        {JOY_LEFT, {'4'}},
        {JOY_RIGHT, {'6'}},
        {JOY_UP, {'8'}},
        {JOY_DOWN, {'2'}},
        {JOY_BUTTON1, {'S'}},
        {JOY_BUTTON1 << 1, {'R'}},
        {JOY_BUTTON1 << 3, {'T'}},
        {JOY_BUTTON1 << 4, {'F', '0'}},
        {JOY_BUTTON1 << 5, {'F', '9'}},
    };
    for (const Case& c : cases) {
        headless.joystick_word = c.word;
        EXPECT_EQ(key(c.symbol), 1) << c.word;
        EXPECT_EQ(expressions.joystick_active, 1);
        // Letting go must clear the latch at the next read, otherwise the key would seem held
        // down.
        headless.joystick_word = 0;
        EXPECT_EQ(key(c.symbol), 0) << c.word;
        EXPECT_EQ(expressions.joystick_active, 0);
    }
    headless.joystick_word = JOY_RIGHT | JOY_DOWN;
    EXPECT_EQ(key({'4'}), 0);
    EXPECT_EQ(key({'6'}), 1);
    EXPECT_EQ(key({'2'}), 1);
    EXPECT_TRUE(headless.posted_messages.empty());
}

TEST_F(Joystick, EscapeButtonPostsTheEndOfScriptMessage) {
    headless.joystick_word = JOY_BUTTON1 << 2;  // button 3, "E"
    // The symbol asked for doesn't matter here: reading any key samples the joystick, and that
    // posts the message.
    EXPECT_EQ(key({'a'}), 0);
    EXPECT_EQ(headless.posted_messages, (std::vector<uint32_t>{END_SCRIPT_MESSAGE}));
    EXPECT_EQ(expressions.key_latch[0x1B], 1);
    headless.joystick_word = 0;
    key({'a'});
    EXPECT_EQ(headless.posted_messages.size(), 1u);
}

TEST_F(Joystick, ButtonsWithoutAKeyWriteEntryZero) {
    // Buttons 1, 3, 4, 5 and 6 all write entry 0, in that order: the last one wins.
    settings.button = {"", "q", "", "", "", "Z"};
    map_joystick_buttons();
    // Button 6 is down and writes 1 to entry 0 after the released buttons 1, 3, 4 and 5 wrote 0.
    // Button 2 still reaches 'Q'.
    headless.joystick_word = (JOY_BUTTON1 << 5) | (JOY_BUTTON1 << 1);
    EXPECT_EQ(key({'q'}), 1);
    EXPECT_EQ(expressions.key_latch[0], 1);
    EXPECT_EQ(expressions.key_latch[0x20], 0);
}

TEST_F(Joystick, UnpluggedReadsNothingUntilInputComesBack) {
    headless.joystick_word = JOY_LEFT | JOY_BUTTON1;
    EXPECT_EQ(key({'4'}), 1);
    // The word keeps its bits while unplugged, so the zeros come from the lost connection.
    // Plugging in again needs no new open_joystick call.
    headless.joystick_connected = false;
    EXPECT_EQ(key({'4'}), 0);
    EXPECT_EQ(key({'S'}), 0);
    EXPECT_EQ(expressions.joystick_active, 0);
    headless.joystick_connected = true;
    EXPECT_EQ(key({'4'}), 1);
}

TEST_F(Joystick, WordKeepsItsTenBits) {
    headless.joystick_word = 0xFFFFFFFF;
    // Four directions and six buttons make ten bits, 0x3FF.
    EXPECT_EQ(read_joystick(), 0x3FFu);
}

}  // namespace
