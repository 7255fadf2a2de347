// The headless platform's operations, one file per device, gathered into
// HEADLESS_PLATFORM by headless.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// Returns 1, or 0 when the run has no sound device. Buffers can be created only while the device
// is open.
int headless_sound_open_device();
void headless_sound_close_device();
// Returns the new buffer's id, or 0 when the device is closed, `bytes` is zero or `rate` lies
// outside 100..100000.
int headless_sound_create(int32_t rate, uint32_t bytes);
int headless_sound_write(int buffer, const uint8_t* data, uint32_t bytes);
// Goes on from where a stop left the buffer; starting over needs a rewind.
void headless_sound_play(int buffer, bool loop);
void headless_sound_stop(int buffer);
void headless_sound_rewind(int buffer);
unsigned headless_sound_status(int buffer);
void headless_sound_release(int buffer);
// Records the start with a hash of the data; it touches no buffer.
void headless_sound_started(int channel, const uint8_t* data, uint32_t length, int32_t rate,
                            bool loop);

int headless_timer_set(uint32_t period_ms, void (*callback)());
void headless_timer_kill(int id);
// Takes the earliest due timer as a TIMER message; false when none is due.
bool headless_take_due_timer(Message* out);

// headless_queue.cpp
bool headless_take_message(Message* out);
// Moves the virtual clock instead of sleeping, at most to the next scheduled moment after now.
// With WAIT_NO_LIMIT it returns at once if a message waits or nothing is scheduled.
void headless_wait_message(uint32_t timeout_ms);
bool headless_message_waiting();
// The code is recorded even without a window, but queued only when one exists.
void headless_post_message(uint32_t code);
void headless_pump_messages();
// `text` goes in as the current text and is replaced only by an OK answer that is due, cut to
// `max_chars`.
bool headless_option_dialog(std::string* text, size_t max_chars);
// Uses up one due answer from the list that the option dialog reads, so a script must allow for
// it.
void headless_about_box(const AboutText& about);
bool headless_open_file_dialog(const OpenFileRequest& request, std::string* path);

// headless_window.cpp
int headless_window_create(const WindowSpec& spec);
void headless_window_destroy();
void headless_set_window_title(const std::string& title);
void headless_window_resize_client(int client_width, int client_height);
void headless_window_place(int x, int y, int client_width, int client_height);
void headless_window_show(WindowShow how);
WindowPlacement headless_window_placement();
void headless_window_invalidate(bool erase);
void headless_screen_size(int* width, int* height);
void headless_menu_check(int id, bool checked);
void headless_blit_indexed(const uint8_t* pixels, int pitch, int rows, const Rgb* colours, int sx,
                           int sy, int sw, int sh, int dx, int dy, int dw, int dh);
void headless_fill_client(int x, int y, int width, int height, Rgb colour);
void headless_show_frame(FrameKind kind);

// headless_screen.cpp
bool headless_fullscreen_available();
bool headless_second_path_available();
// Returns 0 on success, otherwise an error code; `palette` must hold 256 entries.
uint32_t headless_fullscreen_enter(const RgbFlags* palette);
void headless_fullscreen_leave();
// The lock is empty when full screen is off or the surface is unknown.
SurfaceLock headless_fullscreen_lock(int surface);
void headless_fullscreen_unlock(int surface);
bool headless_fullscreen_clear(int surface);
void headless_fullscreen_flip();
void headless_fullscreen_set_palette(int first, int count, const RgbFlags* entries);
void headless_fullscreen_note(int surface, int x, int y, const std::string& text);
void headless_wait_vertical_blank();

// headless_frames.cpp: an RGB picture as a PNG file; false when it cannot
// be written.
bool headless_write_rgb_png(const std::string& path, int width, int height,
                            const std::vector<uint8_t>& rgb);
