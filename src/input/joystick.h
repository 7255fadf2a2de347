// Joystick input and key assignment.
#pragma once

#include <array>
#include <cstdint>

enum : uint32_t {
    INPUT_LIBRARY_LOADED = 0x1,
    INPUT_JOYSTICK_ACQUIRED = 0x2,
};

// Bits of the joystick word.
enum : uint32_t {
    JOY_LEFT = 0x001,
    JOY_RIGHT = 0x002,
    JOY_UP = 0x004,
    JOY_DOWN = 0x008,
    JOY_BUTTON1 = 0x010,  // buttons 1..6 are 0x010 .. 0x200
    JOY_WORD_BITS = 0x3FF,
};

// The key a button assigned "E" stands for: Escape, which ends the script.
constexpr uint8_t JOY_ESCAPE_KEY = 0x1B;

struct JoystickState {
    uint32_t input_flags = 0;
    std::array<uint8_t, 6> JoystickButtonMap{};
    bool library_loaded = false;  // load_dinput has run
    bool device = false;          // a joystick is open
};

extern JoystickState joystick;

int load_dinput();
void unload_dinput();
int open_joystick();
void close_joystick();
uint32_t read_joystick();
void map_joystick_buttons();
