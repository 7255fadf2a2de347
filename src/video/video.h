// The video driver interface: twelve operations per driver, the current
// table, mode selection and the view table.
#pragma once

#include <array>
#include <cstdint>

#include "picture/frame_buffer.h"

enum VideoMode : int {
    MODE_MEMORY = -1,
    MODE_DIRECTDRAW = 1,
    MODE_WING = 2,
    MODE_DIB = 3,
};

enum DriverState : int {
    DRIVER_NONE = -1,
    DRIVER_READY = 1,
    DRIVER_SHOWING = 2,
};

enum : int {
    EVENT_PAINT = 1,
    EVENT_OPEN_FILES = 3,
    EVENT_PALETTE_QUERY = 4,
    EVENT_SYSTEM_KEY = 5,
    EVENT_ACTIVATE = 6,
    EVENT_DEACTIVATE = 7,
};

using DriverStopFn = int (*)();

struct VideoDriver {
    int (*start)(uint8_t* previous_buffer, DriverStopFn previous_stop);
    int (*begin_display)();
    int (*end_display)();
    int (*stop)();
    int (*present)();
    int (*repaint)();
    int (*realize_palette)();
    int (*reserved_op)();
    // Whether the window procedure may handle `event` in its ordinary way;
    // the full-screen driver's answer depends on whether a script runs.
    int (*allows_event)(int event, bool script_running);
    int (*fit_window)();
    int (*acquire_system_palette)();
    int (*release_system_palette)();
};

struct View {
    int32_t src_x, src_y, width, height, dst_x, dst_y;
};

constexpr int VIEW_COUNT = 9;
using ViewTable = std::array<View, VIEW_COUNT>;

// The mouse cursor's state: the arrow, the wait cursor of a package load, or
// hidden while the full-screen driver shows a script.
enum CursorState : int {
    CURSOR_ARROW = 0,
    CURSOR_WAIT = 1,
    CURSOR_HIDDEN = 2,
};

// The client size of the main window while no script shows (the title size).
constexpr int TITLE_CLIENT_WIDTH = 320;
constexpr int TITLE_CLIENT_HEIGHT = 240;

struct VideoState {
    VideoDriver current{};  // copy of the current driver's constant table
    int current_mode = MODE_MEMORY;
    int driver_state = DRIVER_NONE;
    ViewTable views{};
    int32_t screen_mode = 0;
    int32_t clear_request = 0;
    uint32_t presents = 0;  // calls of the current present, for tools and tests
    int cursor_state = CURSOR_ARROW;
    int closing = 0;  // the main window is being destroyed: leave its size alone
    // The drivers that can be selected, by mode (1 DirectDraw, 2 WinG, 3 DIB),
    // installed by the program; the memory driver is always there.
    std::array<const VideoDriver*, 4> drivers{};
};

extern VideoState video;

int video_init();
int video_select(int mode);
void video_shutdown();

// The end of every driver's start once it holds its own 384,000 bytes: the
// previous driver's pixels are copied in and its stop is called (either may
// be null); then, after whatever the driver builds in between,
// video_make_current makes its table current with `pixels` as the frame
// buffer, READY.
void video_take_over(uint8_t* pixels, uint8_t* previous_buffer, DriverStopFn previous_stop);
void video_make_current(const VideoDriver& table, int mode, uint8_t* pixels);

// Makes `driver` the one `video_select` starts for `mode` (1..3).
void video_install_driver(int mode, const VideoDriver* driver);

// The drivers' constant tables.
extern const VideoDriver MEMORY_DRIVER;
extern const VideoDriver DIRECTDRAW_DRIVER;
extern const VideoDriver WING_DRIVER;
extern const VideoDriver DIB_DRIVER;
