/*
 * Keeps the whole state of the simulated platform in one global and fills the operation table that
 * the engine calls through. Operations here either read scripted input from that state (clock,
 * held keys, joystick word) or record output in it (messages, title, cursor). Time is a plain
 * counter that headless_advance moves, so results don't depend on real time.
 */
#include "platform/headless/headless.h"

#include <cstdio>

#include "platform/headless/headless_ops.h"

HeadlessState headless;

namespace {

uint32_t headless_tick_count() {
    return headless.clock_ms;
}

bool headless_key_down(int vk) {
    // The range test comes first because held has just 256 entries; a code outside it counts as
    // not held.
    return vk >= 0 && vk < 256 && headless.held[vk];
}

int headless_message_box(const std::string& text, const std::string& caption, unsigned) {
    headless.messages.push_back({caption, text});
    if (headless.echo_messages) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return 1;
}

int headless_joystick_open() {
    if (!headless.joystick_present) return 0;
    headless.joystick_open = true;
    return 1;
}

void headless_joystick_close() {
    headless.joystick_open = false;
}

int headless_joystick_read(uint32_t* word) {
    // Reads fail before opening and while unplugged, and then leave *word untouched.
    if (!headless.joystick_open || !headless.joystick_connected) return 0;
    *word = headless.joystick_word;
    return 1;
}

void headless_post_message(uint32_t message) {
    headless.posted_messages.push_back(message);
}

void headless_set_window_title(const std::string& title) {
    headless.window_title = title;
}

void headless_set_cursor(CursorShape shape) {
    headless.cursor = shape;
}

}  // namespace

// Entries are matched by position, so their order must follow the fields of Platform.
const Platform HEADLESS_PLATFORM = {
    "headless",
    headless_tick_count,
    headless_key_down,
    headless_message_box,
    headless_sound_open_device,
    headless_sound_close_device,
    headless_sound_create,
    headless_sound_write,
    headless_sound_play,
    headless_sound_stop,
    headless_sound_rewind,
    headless_sound_status,
    headless_sound_release,
    headless_sound_started,
    headless_timer_set,
    headless_timer_kill,
    headless_joystick_open,
    headless_joystick_close,
    headless_joystick_read,
    headless_post_message,
    headless_set_window_title,
    headless_set_cursor,
};

void headless_reset() {
    bool echo = headless.echo_messages;
    // This also drops all sound buffers and timers and restarts their ids at 1.
    headless = HeadlessState{};
    headless.echo_messages = echo;
}

void headless_advance(uint32_t ms) {
    headless.clock_ms += ms;
}
