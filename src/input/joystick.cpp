// The joystick over the platform: opening, reading the joystick word, and
// turning its directions and buttons into key latches.
#include "input/joystick.h"

#include "config/settings.h"
#include "platform/platform.h"

JoystickState joystick;

// The platform's joystick stands for the library: loading always succeeds
// once; a platform without a joystick fails at open_joystick.
int load_dinput() {
    if (joystick.library_loaded) return 0;
    joystick.library_loaded = true;
    return 1;
}

void unload_dinput() {
    joystick.library_loaded = false;
}

int open_joystick() {
    if (!joystick.library_loaded) return 0;
    joystick.device = platform->joystick_open() != 0;
    return joystick.device ? 1 : 0;
}

void close_joystick() {
    if (joystick.device) platform->joystick_close();
    joystick.device = false;
}

uint32_t read_joystick() {
    if (!joystick.device) return 0;
    uint32_t word = 0;
    if (!platform->joystick_read(&word)) return 0;
    return word & JOY_WORD_BITS;
}

void map_joystick_buttons() {
    for (int b = 0; b < 6; ++b) {
        const std::string& text = settings.button[b];
        uint8_t c = text.size() > 0 ? static_cast<uint8_t>(text[0]) : 0;
        uint8_t c2 = text.size() > 1 ? static_cast<uint8_t>(text[1]) : 0;
        uint8_t key = 0;
        if (c >= '0' && c <= '9')
            key = c;
        else if (c >= 'a' && c <= 'z')
            key = static_cast<uint8_t>(c - 'a' + 'A');
        else if (c == 'R')
            key = 0x0D;
        else if (c == 'B')
            key = 0x08;
        else if (c == 'S')
            key = 0x20;
        else if (c == 'T')
            key = 0x09;
        else if (c == 'F')
            key = static_cast<uint8_t>(c2 + 0x40);
        else if (c == 'E')
            key = JOY_ESCAPE_KEY;
        joystick.JoystickButtonMap[b] = key;
    }
}
