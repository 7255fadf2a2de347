// Running a script without the shell, as the tools and tests do: no window,
// no play queue.
#pragma once

#include <cstdint>

// Runs up to `max_steps` interpreter steps, or until the interpreter stops.
// Before each step the timers whose time has come are delivered; a step
// after which the instruction repeats (a wait) waits for the platform's
// next moment (on the headless platform: 1 ms of virtual time). Returns the
// number of steps run.
uint64_t run_steps(uint64_t max_steps);
