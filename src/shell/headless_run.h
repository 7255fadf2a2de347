// The main loop on the headless platform, run in virtual time: the shell's
// headless mode and `qlstool exec` both drive the interpreter through it.
#pragma once

#include <cstdint>

// Runs up to `max_steps` interpreter steps, or until the interpreter stops.
// Due timers are delivered before each step; a step after which the
// instruction repeats (a wait) moves the virtual clock on by 1 ms.
// Returns the number of steps run.
uint64_t run_headless_steps(uint64_t max_steps);
