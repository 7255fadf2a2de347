// The platform layer: everything the engine needs from the operating system,
// as one table of operations. One constant table per implementation
// (headless, SDL); `platform` points at the one in use, chosen once at start.
#pragma once

#include <cstdint>
#include <string>

// Message box icon and button flags (values as the old system passed them).
enum : unsigned {
    MB_OK_ONLY = 0x00,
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

struct Platform {
    const char* name;

    // Milliseconds since an arbitrary start, unsigned 32-bit, wrapping.
    uint32_t (*tick_count)();

    // Key state by Windows virtual-key code (0..255), as input messages taken
    // from the queue left it: true while the key is held down.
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

    // Periodic timer without a window, delivered as a message through the
    // main loop: `callback` runs there every `period_ms`. Returns its id (> 0),
    // or 0 when none can be set.
    int (*timer_set)(uint32_t period_ms, void (*callback)());
    void (*timer_kill)(int id);

    // Joystick: open gives 1 when one is set up and acquired; read gives 1
    // with the joystick word (directions and six buttons) in `word`, or 0 when
    // reading fails (lost input is acquired again for the next read).
    int (*joystick_open)();
    void (*joystick_close)();
    int (*joystick_read)(uint32_t* word);

    // Posts a message without parameters to the main window.
    void (*post_message)(uint32_t message);

    // Title of the main window (UTF-8).
    void (*set_window_title)(const std::string& title);

    // Shape of the mouse cursor over the main window.
    void (*set_cursor)(CursorShape shape);
};

extern const Platform* platform;

// Makes `table` the platform in use.
void platform_use(const Platform* table);
