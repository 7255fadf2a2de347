// Joystick input and key assignment.
#pragma once

#include <array>
#include <cstdint>

enum : uint32_t {
    INPUT_LIBRARY_LOADED = 0x1,
    INPUT_JOYSTICK_ACQUIRED = 0x2,
};

struct JoystickState {
    uint32_t input_flags = 0;
    std::array<uint8_t, 6> JoystickButtonMap{};
};

extern JoystickState joystick;

int load_dinput();
void unload_dinput();
int open_joystick();
void close_joystick();
uint32_t read_joystick();
void poll_joystick();
void map_joystick_buttons();
