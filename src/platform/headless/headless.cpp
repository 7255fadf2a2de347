/*
 * Answers platform calls from one global state instead of a real system, so a run depends on the
 * virtual clock and scripted input. The small operations here read or change that state directly.
 * The constant table gathers them with the operations declared elsewhere, and callers reach them
 * all through its entries.
 */
#include "platform/headless/headless.h"

#include <cstdio>

#include "platform/headless/headless_ops.h"
#include "platform/system_dirs.h"

HeadlessState headless;

namespace {

uint32_t headless_tick_count() {
    return headless.clock_ms;
}

// The range test comes first because held has 256 entries; a code such as -1 or 256 reads as not
// held.
bool headless_key_down(int vk) {
    return vk >= 0 && vk < 256 && headless.held[vk];
}

// The message is recorded even when echoing is off. The unnamed flags are ignored and the answer
// is 1 at once, so a run never waits here.
int headless_message_box(const std::string& text, const std::string& caption, unsigned) {
    headless.messages.push_back({caption, text});
    if (headless.echo_messages) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return 1;
}

// Only presence counts here: a joystick that is present but unplugged still opens, and its reads
// then fail.
int headless_joystick_open() {
    if (!headless.joystick_present) return 0;
    headless.joystick_open = true;
    return 1;
}

void headless_joystick_close() {
    headless.joystick_open = false;
}

// On failure *word keeps its old value, so callers must check the result.
int headless_joystick_read(uint32_t* word) {
    if (!headless.joystick_open || !headless.joystick_connected) return 0;
    *word = headless.joystick_word;
    return 1;
}

void headless_set_cursor(CursorShape shape) {
    headless.cursor = shape;
}

bool headless_player_running() {
    return headless.running_player;
}

bool headless_send_to_player(const std::string& name) {
    if (!headless.running_player) return false;
    if (headless.print_sent) std::printf("instance: %s\n", name.c_str());
    return true;
}

std::string headless_user_settings_dir() {
    return user_config_dir();
}

}  // namespace

// Entries are matched by position, so their order must follow Platform's; two swapped entries of
// the same type would still compile.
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
    headless_take_message,
    headless_wait_message,
    headless_message_waiting,
    headless_post_message,
    headless_pump_messages,
    headless_window_create,
    headless_window_destroy,
    headless_set_window_title,
    headless_window_resize_client,
    headless_window_place,
    headless_window_show,
    headless_window_placement,
    headless_window_invalidate,
    headless_screen_size,
    headless_menu_check,
    headless_set_cursor,
    headless_option_dialog,
    headless_about_box,
    headless_open_file_dialog,
    headless_second_path_available,
    headless_blit_indexed,
    headless_fill_client,
    headless_show_frame,
    headless_fullscreen_available,
    headless_fullscreen_enter,
    headless_fullscreen_leave,
    headless_fullscreen_lock,
    headless_fullscreen_unlock,
    headless_fullscreen_clear,
    headless_fullscreen_flip,
    headless_fullscreen_set_palette,
    headless_fullscreen_note,
    headless_wait_vertical_blank,
    headless_player_running,
    headless_send_to_player,
    executable_dir,
    headless_user_settings_dir,
    headless_input_possible,
};

void headless_reset() {
    // Saved first, since the assignment below puts every field back to its default.
    bool echo = headless.echo_messages;
    headless = HeadlessState{};
    headless.echo_messages = echo;
}

// Moves the clock only; due timers need headless_deliver_due_timers. The 32-bit count wraps:
// 4294967290 plus 10 gives 4.
void headless_advance(uint32_t ms) {
    headless.clock_ms += ms;
}
