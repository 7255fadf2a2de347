// Opening a package as a whole: the loader's work (package/loader.h), then
// what the player does around it: the cursor, the failure message with the
// running package stopped first, the "Complete!" box, the run-state reset and
// the window title.
#pragma once

#include <string>

#include "package/loader.h"

// 0 success (the interpreter stands at the new script's first word, or at
// `return_position` in mode 5), 1 failure (its message has been shown).
int load_package(const std::string& name, int mode);

// Acts only while a load started by a running script (mode other than 0) or
// a queue hand-over is in progress: stops the interpreter, closes sound and
// ends the display.
void stop_running_package();
