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

    // Title of the main window (UTF-8).
    void (*set_window_title)(const std::string& title);

    // Shape of the mouse cursor over the main window.
    void (*set_cursor)(CursorShape shape);
};

extern const Platform* platform;

// Makes `table` the platform in use.
void platform_use(const Platform* table);
