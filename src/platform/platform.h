// The platform layer: everything the engine needs from the operating system,
// as one table of operations. One constant table per implementation
// (headless, SDL); `platform` points at the one in use, chosen once by the
// program's main.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/colour.h"

// Message box icon and button flags (values as the old system passed them).
enum : unsigned {
    MB_OK_ONLY = 0x00,
    MB_ICON_ERROR = 0x10,
    MB_ICON_INFORMATION = 0x40,
};

// The mouse cursor over the main window.
enum class CursorShape : int {
    ARROW = 0,
    WAIT = 1,
    HIDDEN = 2,
};

// Status bits of a sound buffer.
enum : unsigned {
    SOUND_PLAYING = 0x1,
    SOUND_LOOPING = 0x4,
};

// Posted to the main window to end the running script (joystick Escape).
constexpr uint32_t END_SCRIPT_MESSAGE = 0x0400 + 1;

// Windows virtual-key codes that the player itself acts on.
enum : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_ESCAPE = 0x1B,
    VK_MENU = 0x12,   // Alt
    VK_PRIOR = 0x21,  // Page Up
    VK_NEXT = 0x22,   // Page Down
    VK_F4 = 0x73,
    VK_F10 = 0x79,
};

// What arrives in the main window's message queue.
enum class MessageKind : int {
    NONE = 0,
    KEY_DOWN,  // code: virtual-key code
    KEY_UP,
    SYS_KEY_DOWN,  // a key while Alt is held, or Alt or F10 itself
    SYS_KEY_UP,
    LBUTTON_DOWN,
    LBUTTON_UP,
    RBUTTON_DOWN,
    RBUTTON_UP,
    DROP_FILES,     // names: the files dropped on the window, in order
    INSTANCE_NAME,  // names: one package name sent by a second player
    COMMAND,        // code: menu or command id
    CLOSE,          // the user asks the window to close
    PAINT,          // the client area must be drawn again; code 1: erase it first
    ACTIVATE,       // the window's frame becomes active
    DEACTIVATE,     // the window's frame becomes inactive
    SET_FOCUS,
    KILL_FOCUS,
    TIMER,   // timer_callback: run it
    POSTED,  // code: a message posted with post_message
};

struct Message {
    MessageKind kind = MessageKind::NONE;
    uint32_t code = 0;
    std::vector<std::string> names;
    void (*timer_callback)() = nullptr;
};

// The main window's procedure: every message taken from the queue, and
// those dispatched by pump_messages, go to it.
using WindowProcedure = void (*)(const Message& message);

constexpr uint32_t WAIT_NO_LIMIT = UINT32_MAX;

// The menu bar: popups of items; an item with id 0 is a separator.
struct MenuItem {
    int id;
    const char* text;
};
struct MenuPopup {
    const char* text;
    std::vector<MenuItem> items;
};

struct WindowSpec {
    std::string title;  // UTF-8
    int x = 0, y = 0;   // top-left of the window's frame, screen pixels
    int client_width = 0, client_height = 0;
    const std::vector<MenuPopup>* menu = nullptr;
    WindowProcedure procedure = nullptr;
};

enum class WindowShow : int {
    NORMAL = 0,
    MINIMISED = 1,
    RESTORED = 2,
};

enum class ShowState : int {
    NORMAL = 0,
    MINIMISED = 1,
    FULLSCREEN = 2,  // the exclusive full screen covers the window
};

// Where the window stands when it is not minimised, and how it is shown.
struct WindowPlacement {
    int x = 0, y = 0;
    int client_width = 0, client_height = 0;
    ShowState show = ShowState::NORMAL;
};

// Which picture the screen shows after show_frame: one that a script asked
// to present, or a repaint of the window.
enum class FrameKind : int {
    PRESENT = 0,
    PAINT = 1,
};

// The exclusive full screen: 640 x 480 with 8 bits per pixel through a
// 256-entry palette, a visible surface and a back buffer.
constexpr int FULLSCREEN_WIDTH = 640;
constexpr int FULLSCREEN_HEIGHT = 480;
enum : int {
    SURFACE_PRIMARY = 0,
    SURFACE_BACK = 1,
};
struct SurfaceLock {
    uint8_t* pixels = nullptr;  // null: the lock failed
    int pitch = 0;
};

struct FileFilter {
    std::string label;     // UTF-8
    std::string patterns;  // "*.qls;*.qlx"
};
struct OpenFileRequest {
    std::string title;
    std::vector<FileFilter> filters;  // the first is the initial one
    std::string default_extension;
    std::string proposed;  // the name the dialog starts with
};

struct AboutText {
    std::string title;
    std::vector<std::string> lines;
};

struct Platform {
    const char* name;

    // Milliseconds since an arbitrary start, unsigned 32-bit, wrapping.
    uint32_t (*tick_count)();

    // Key state by Windows virtual-key code (0..255), as the input messages
    // taken from the queue left it: true while the key is held down.
    bool (*key_down)(int vk);

    // Modal message box owned by the main window; returns the button pressed
    // (1 = OK). Text and caption are UTF-8.
    int (*message_box)(const std::string& text, const std::string& caption, unsigned flags);

    // Sound device. sound_open_device gives 1 when a device is there (0: sound
    // stays silent); sound_close_device releases it and every buffer.
    int (*sound_open_device)();
    void (*sound_close_device)();
    // Buffers of 8-bit unsigned mono samples: a buffer of `bytes` bytes at
    // `rate` samples per second; returns its id (> 0), or 0 when it cannot be
    // made. A buffer of L bytes at rate R plays for L / R seconds.
    int (*sound_create)(int32_t rate, uint32_t bytes);
    // Copies `bytes` bytes into the buffer from its start; 1 on success.
    int (*sound_write)(int buffer, const uint8_t* data, uint32_t bytes);
    // Plays from the current position, looping or once. Asked to play once
    // while it loops, a buffer finishes the pass it is in.
    void (*sound_play)(int buffer, bool loop);
    void (*sound_stop)(int buffer);
    void (*sound_rewind)(int buffer);
    unsigned (*sound_status)(int buffer);  // SOUND_PLAYING, SOUND_LOOPING
    void (*sound_release)(int buffer);
    // Notice that a sound started on a channel (recorders log it).
    void (*sound_started)(int channel, const uint8_t* data, uint32_t length, int32_t rate,
                          bool loop);

    // Periodic timer without a window, delivered as a TIMER message through
    // the queue every `period_ms`. Returns its id (> 0), or 0 when none can
    // be set.
    int (*timer_set)(uint32_t period_ms, void (*callback)());
    void (*timer_kill)(int id);

    // Joystick: open gives 1 when one is set up and acquired; read gives 1
    // with the joystick word (directions and six buttons) in `word`, or 0 when
    // reading fails (lost input is acquired again for the next read).
    int (*joystick_open)();
    void (*joystick_close)();
    int (*joystick_read)(uint32_t* word);

    // The message queue. take_message takes the next message without
    // waiting (false: none) and updates the key table for input messages;
    // paint requests and timers come only when nothing else waits.
    // wait_message returns when a message waits or `timeout_ms` has passed
    // (WAIT_NO_LIMIT: no limit). message_waiting looks without taking.
    bool (*take_message)(Message* out);
    void (*wait_message)(uint32_t timeout_ms);
    bool (*message_waiting)();
    // Posts a POSTED message with `code` to the main window.
    void (*post_message)(uint32_t code);
    // Takes every message now waiting and hands it to the window procedure
    // (a message pump inside an operation).
    void (*pump_messages)();

    // The main window, with its menu bar above the client area. create
    // gives 1 when the window exists; its messages go to spec.procedure.
    int (*window_create)(const WindowSpec& spec);
    void (*window_destroy)();
    void (*set_window_title)(const std::string& title);  // UTF-8
    // New client size, keeping the position.
    void (*window_resize_client)(int client_width, int client_height);
    // New position (top-left of the frame) and client size, on top.
    void (*window_place)(int x, int y, int client_width, int client_height);
    void (*window_show)(WindowShow how);
    WindowPlacement (*window_placement)();
    // Asks for a PAINT message for the whole client area.
    void (*window_invalidate)(bool erase);
    // Size of the screen the window lives on, in pixels.
    void (*screen_size)(int* width, int* height);
    void (*menu_check)(int id, bool checked);
    // Shape of the mouse cursor over the main window.
    void (*set_cursor)(CursorShape shape);

    // Dialogs owned by the main window. The option dialog edits `text`
    // (at most `max_chars` bytes) and gives true for OK; the open dialog
    // gives true with the chosen file in `path`.
    bool (*option_dialog)(std::string* text, size_t max_chars);
    void (*about_box)(const AboutText& about);
    bool (*open_file_dialog)(const OpenFileRequest& request, std::string* path);

    // Whether the second window path (the one the WinG driver draws through)
    // is there; without it that driver cannot start.
    bool (*second_path_available)();

    // Client-area output. blit_indexed copies the source rectangle of an
    // 8-bit picture (`pitch` bytes a row, `rows` rows) through `colours`
    // (256 entries) to the destination rectangle, stretched nearest-
    // neighbour: destination pixel (i, j) shows source pixel
    // (sx + i * sw / dw, sy + j * sh / dh). Pixels whose source lies outside
    // the picture or whose destination lies outside the client area are not
    // drawn; a rectangle with a size of 0 or less draws nothing.
    void (*blit_indexed)(const uint8_t* pixels, int pitch, int rows, const Rgb* colours, int sx,
                         int sy, int sw, int sh, int dx, int dy, int dw, int dh);
    void (*fill_client)(int x, int y, int width, int height, Rgb colour);
    // What the client area or the full screen shows is complete.
    void (*show_frame)(FrameKind kind);

    // The exclusive full screen: whether this system has one at all; enter
    // gives 0, or an error code when the display cannot be taken; the
    // palette starts as `palette` (256 entries).
    bool (*fullscreen_available)();
    uint32_t (*fullscreen_enter)(const RgbFlags* palette);
    void (*fullscreen_leave)();
    SurfaceLock (*fullscreen_lock)(int surface);
    void (*fullscreen_unlock)(int surface);
    // Fills a surface with colour 0; false when it cannot.
    bool (*fullscreen_clear)(int surface);
    // Shows the back buffer; the visible surface becomes the back buffer.
    void (*fullscreen_flip)();
    void (*fullscreen_set_palette)(int first, int count, const RgbFlags* entries);
    // Writes a short error note (UTF-8) in yellow on blue at (x, y).
    void (*fullscreen_note)(int surface, int x, int y, const std::string& text);
    void (*wait_vertical_blank)();

    // The instance channel: whether another player already runs, and one
    // package name sent to it (false: it is gone).
    bool (*player_running)();
    bool (*send_to_player)(const std::string& name);

    // The directory the program was started from, and the per-user settings
    // directory (both without a trailing separator).
    std::string (*program_dir)();
    std::string (*user_settings_dir)();

    // Whether a message can still arrive that the program did not ask for
    // itself: always on a desktop (the user may act); on a scripted platform
    // only while its script has more to come.
    bool (*input_possible)();
};

extern const Platform* platform;

// Makes `table` the platform in use.
void platform_use(const Platform* table);
