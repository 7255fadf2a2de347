// Minimal joystick module until the joystick is built: never acquired.
#include "input/joystick.h"

JoystickState joystick;

int load_dinput() { return 0; }
void unload_dinput() {}
int open_joystick() { return 0; }
void close_joystick() {}
uint32_t read_joystick() { return 0; }
void poll_joystick() {}
void map_joystick_buttons() {}
