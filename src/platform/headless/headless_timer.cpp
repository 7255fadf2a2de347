// Periodic timers in virtual time: a timer set at tick t with period p fires
// at t + p, t + 2p, ..., delivered between interpreter steps.
#include <algorithm>

#include "platform/headless/headless.h"
#include "platform/headless/headless_ops.h"

int headless_timer_set(uint32_t period_ms, void (*callback)()) {
    if (!callback) return 0;
    HeadlessTimer t;
    t.id = headless.next_timer_id++;
    t.period_ms = std::max<uint32_t>(period_ms, 1);
    t.next_due = uint64_t{headless.clock_ms} + t.period_ms;
    t.callback = callback;
    headless.timers.push_back(t);
    return t.id;
}

void headless_timer_kill(int id) {
    std::erase_if(headless.timers, [id](const HeadlessTimer& t) { return t.id == id; });
}

void headless_deliver_due_timers() {
    for (;;) {
        // The earliest due timer; among equal times the one set first.
        HeadlessTimer* next = nullptr;
        for (HeadlessTimer& t : headless.timers)
            if (t.next_due <= headless.clock_ms && (!next || t.next_due < next->next_due))
                next = &t;
        if (!next) return;
        next->next_due += next->period_ms;
        // The callback may set or kill timers, so nothing is held across it.
        next->callback();
    }
}
