// Shell state: the play queue, the close-when-done flag, the option text and
// what the window procedure and start-up share.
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
};

extern ShellState shell;

// The shell's state back to the start (engine_reset).
void shell_reset();
