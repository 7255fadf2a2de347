// Shell state shared with the engine: the play queue, the close-when-done
// flag and the operation that opens and starts a package.
#pragma once

#include <deque>
#include <string>

struct ShellState {
    int close_when_done = 0;
    int start_with_file = 0;
    std::string current_file;
    std::deque<std::string> PendingPackages;
    std::string option_text;
    int open_busy = 0;
    int close_requested = 0;  // WM_CLOSE sent to the main window
};

extern ShellState shell;

// Opens `name` in load mode 0 and starts it. 0 done (running, or the load
// failed and was reported), 1 not now.
int open_and_start(const std::string& name);

// Asks the main window to close (WM_CLOSE).
void request_close();
