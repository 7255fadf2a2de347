// Periodic timers in virtual time: a timer set at tick t with period p fires
// at t + p, t + 2p, ..., delivered between interpreter steps.
#include <algorithm>

#include "platform/headless/headless.h"
#include "platform/headless/headless_ops.h"

namespace {

// The earliest due timer; among equal times the one set first.
HeadlessTimer* earliest_due() {
    HeadlessTimer* next = nullptr;
    for (HeadlessTimer& t : headless.timers)
        if (t.next_due <= headless.clock_ms && (!next || t.next_due < next->next_due)) next = &t;
    return next;
}

}  // namespace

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

bool headless_take_due_timer(Message* out) {
    HeadlessTimer* next = earliest_due();
    if (!next) return false;
    next->next_due += next->period_ms;
    *out = Message{};
    out->kind = MessageKind::TIMER;
    out->timer_callback = next->callback;
    return true;
}

void headless_deliver_due_timers() {
    Message m;
    // The callback may set or kill timers, so nothing is held across it.
    while (headless_take_due_timer(&m)) m.timer_callback();
}

uint64_t headless_next_timer_due() {
    uint64_t next = UINT64_MAX;
    for (const HeadlessTimer& t : headless.timers) next = std::min(next, t.next_due);
    return next;
}
