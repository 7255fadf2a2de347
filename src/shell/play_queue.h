// Opening packages and the play queue: `open_and_start`, what the shell does
// when a script has stopped, and names arriving from dropped files or from a
// second player.
#pragma once

#include <string>
#include <vector>

// Opens `name` in load mode 0 and starts sound, joystick and display for it.
// 0 done (the package runs, or the load failed and was reported), 1 not now
// (another open is in progress, or the display could not be taken).
int open_and_start(const std::string& name);

// Acts on what the last stop left (interpreter.stop_request): after a fatal
// error the window stays open; after the end of a script the next queued
// package opens, or the window closes when the command line asked for it.
void act_on_stop();

// Queues `names` and, when the current driver lets files be opened now, ends
// the running script (which opens the head of the queue) or opens the head.
void receive_package_names(const std::vector<std::string>& names);
