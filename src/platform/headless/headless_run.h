// The main loop on the headless platform, in virtual time: `qlstool exec`,
// the player's headless mode and the tests drive the interpreter through it.
// It lives with the headless platform because the engine itself reaches the
// platform only through platform.h.
#pragma once

#include <cstdint>

// Runs up to `max_steps` interpreter steps, or until the interpreter stops.
// Due timers are delivered before each step; a step after which the
// instruction repeats (a wait) moves the virtual clock on by 1 ms.
// Returns the number of steps run.
uint64_t run_headless_steps(uint64_t max_steps);
