// The application shell: start-up, the main loop, the window procedure and
// menus, the play queue, the settings file, titles and dialogs. This header
// holds the shell's state and what the program's main calls.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The option text keeps at most this many characters, as the dialog does.
constexpr size_t OPTION_TEXT_CHARS = 511;

// Menu and command ids of the main window.
enum : int {
    CMD_OPEN_FILE = 100,
    CMD_QUIT = 101,
    CMD_ABOUT = 103,
    CMD_DEBUG = 109,
    CMD_INPUT_OPTION = 115,
    CMD_RESET_OPTIONS = 116,
    CMD_PAGE_FLIP = 117,
    CMD_NOT_USE_PCM = 118,
    CMD_USE_JOYSTICK = 119,
    CMD_TO_HED = 160,
    CMD_PAUSE = 161,
    CMD_CONTINUE = 162,
    CMD_NO_MESSAGE_BOX = 163,
    CMD_FORCED_LOOP = 164,
    CMD_SMALL_SIZE = 166,
    CMD_AUTODETECT = 200,
    CMD_DIRECTDRAW = 201,
    CMD_DIB = 202,
    CMD_WING = 203,
    CMD_USE_SYSTEM_PAL = 210,
    CMD_TITLE_AUTO = 221,
    CMD_TITLE_1 = 222,
    CMD_TITLE_2 = 223,
};

struct ShellState {
    int close_when_done = 0;
    int start_with_file = 0;
    std::string current_file;
    std::deque<std::string> PendingPackages;
    std::string option_text;  // at most OPTION_TEXT_CHARS characters
    int instance_check = 1;   // ICHK: 0 no check, 1 pass names on, 2 exit if a player runs
    int skip_read_settings = 0;
    int open_busy = 0;
    uint32_t paused_elapsed = 0;
    bool window_exists = false;
    bool close_requested = false;  // the window is to be destroyed
    std::string program_dir;       // where the settings file is looked for first
    uint64_t steps = 0;            // interpreter steps the main loop has run
    uint64_t max_steps = UINT64_MAX;
};

extern ShellState shell;

// What the program's main gives the shell besides the command line.
struct ShellOptions {
    std::string program_dir;          // empty: the platform's program directory
    std::optional<uint32_t> seed;     // the random generator's start instead of the clock
    uint64_t max_steps = UINT64_MAX;  // the run ends (as Quit) after this many steps
};

// Runs start-up: the switch passes, the single-instance check, the settings,
// the window and its devices, the start package or the title. Returns -1
// when the main loop is to run, or the exit code (0 when a second player
// handed its names on, 1 when the player could not start).
int shell_start(const std::vector<std::string>& args, const ShellOptions& options);

// The main loop, until the window is to close.
void shell_run();

// Destroys the window: the script stops, devices and drivers are released,
// the settings are written unless SAVEINI says not to. Returns the exit code.
int shell_finish();

// The shell's state back to the start (engine_reset).
void shell_reset();
