#include "interpreter/run_steps.h"

#include "interpreter/interpreter.h"
#include "platform/platform.h"

namespace {

// With no window, timers are the only messages that do anything.
void deliver_timers() {
    Message m;
    while (platform->take_message(&m))
        if (m.kind == MessageKind::TIMER && m.timer_callback) m.timer_callback();
}

}  // namespace

uint64_t run_steps(uint64_t max_steps) {
    uint64_t steps = 0;
    while (steps < max_steps && !interpreter.stopped) {
        deliver_timers();
        interpreter_step();
        ++steps;
        finish_stop();
        if (interpreter.repeat_instruction) platform->wait_message(1);
    }
    return steps;
}
