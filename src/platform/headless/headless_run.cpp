/*
 * Drives the interpreter on the virtual clock, which this loop moves just when an instruction
 * repeats, so waits can end.
 */
#include "platform/headless/headless_run.h"

#include "interpreter/interpreter.h"
#include "platform/headless/headless.h"

uint64_t run_headless_steps(uint64_t max_steps) {
    uint64_t steps = 0;
    while (steps < max_steps && !interpreter.stopped) {
        headless_deliver_due_timers();
        interpreter_step();
        ++steps;
        if (interpreter.repeat_instruction) headless_advance(1);
    }
    return steps;
}
