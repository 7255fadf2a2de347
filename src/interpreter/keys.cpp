// Key reading for the K expression: key symbols to virtual keys, the latches
// the joystick poll sets, and the any-input test.
#include "config/settings.h"
#include "input/joystick.h"
#include "interpreter/code_reader.h"
#include "interpreter/expressions.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t ANY_INPUT_KEYS[] = {
    0x08, 0x09, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x1B, 0x20, 0x21, 0x22, 0x23, 0x24,
    0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x60, 0x61, 0x62, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72,
    0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x90, 0x91, 0x1C, 0x15, 0x19, 0x1D, 0x30, 0x31, 0x32,
    0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,
    0x58, 0x59, 0x5A, 0x96, 0x97, 0x98, 0x99, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0x01,  // left mouse button
};
// The count has to be changed together with the table, or the build stops here.
static_assert(sizeof ANY_INPUT_KEYS == 118 + 1);

constexpr int VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
// Latch entries of the keys 4, 6, 8, 2 for left, right, up, down.
constexpr uint8_t DIRECTION_KEYS[4] = {0x34, 0x36, 0x38, 0x32};

bool down(uint32_t vk) {
    return vk < 256 && platform->key_down(static_cast<int>(vk));
}

// The bound keeps computed codes, such as those of the `F` symbol, inside the 256 latch entries.
int latch(uint32_t vk) {
    return vk < 256 && expressions.key_latch[vk] ? 1 : 0;
}

// A digit counts as down on the number pad, on the main row or, for 2, 4, 6 and 8, on an arrow
// key. Digit 4 tries 0x64, 0x34 and 0x25, then the latch at 0x34. Only the main-row latch is
// looked up, because that is where `poll_joystick` stores directions.
int digit_key(uint32_t d) {
    uint32_t main_key = 0x30 + d;
    bool on = down(0x60 + d) || down(main_key);
    switch (d) {
        case 2:
            on = on || down(VK_DOWN);
            break;
        case 4:
            on = on || down(VK_LEFT);
            break;
        case 6:
            on = on || down(VK_RIGHT);
            break;
        case 8:
            on = on || down(VK_UP);
            break;
        default:
            break;
    }
    return on ? 1 : latch(main_key);
}

int single_key(uint32_t vk) {
    return down(vk) ? 1 : latch(vk);
}

}  // namespace

// Lower-case letters and digits name their own keys, while upper-case letters are special symbols.
// An unknown symbol reads as not pressed.
int read_key() {
    uint32_t s = fetch_code_word();
    bool letter = s >= 'a' && s <= 'z';
    bool digit = s >= '0' && s <= '9';
    // The `F` symbol's second word has to be consumed on this path too, or it would be taken for
    // the next key in the list.
    if (settings.LOOP && !letter && !digit) {
        // Forced loop: every special key reads as pressed.
        if (s == 'F') fetch_code_word();
        return 1;
    }
    // Polled before any latch is looked at, so the answer reflects the joystick's present state.
    if (joystick.input_flags & INPUT_JOYSTICK_ACQUIRED) poll_joystick();
    if (letter) return single_key(s - 'a' + 'A');
    if (digit) return digit_key(s - '0');
    switch (s) {
        case 'R':
            return single_key(0x0D);
        case 'B':
            return single_key(0x08);
        case 'T':
            return single_key(0x09);
        case 'S':
            return down(0x20) || down(0x01) ? 1 : latch(0x20);
        case 'F':
            // A second word of 0x33 gives 0x70 + 0x33 - 0x30 = 0x73. The sum is unsigned, and a
            // result of 256 or more reads as not pressed.
            return single_key(0x70 + fetch_code_word() - 0x30);
        case 'A':
            return any_input_down() ? 1 : (expressions.joystick_active ? 1 : 0);
        default:
            return 0;
    }
}

void poll_joystick() {
    if (!joystick.device) return;
    uint32_t j = read_joystick();
    expressions.joystick_active = j != 0 ? 1 : 0;
    // Each entry is written as 0 or 1, so released directions are cleared as well. A reading of 5
    // has bits 0 and 2 set and latches the keys 4 and 8, left and up.
    for (int d = 0; d < 4; ++d) expressions.key_latch[DIRECTION_KEYS[d]] = (j >> d) & 1;
    // Bits 4 to 9 are the buttons. They are written after the directions, so a button mapped to a
    // direction's entry decides its value.
    for (int b = 0; b < 6; ++b)
        expressions.key_latch[joystick.JoystickButtonMap[b]] = (j >> (4 + b)) & 1;
    if (expressions.key_latch[JOY_ESCAPE_KEY]) platform->post_message(END_SCRIPT_MESSAGE);
}

int any_input_down() {
    for (uint8_t vk : ANY_INPUT_KEYS) {
        if (platform->key_down(vk)) return 1;
    }
    return 0;
}
