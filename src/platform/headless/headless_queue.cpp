// The headless message queue: scripted input released at its virtual time,
// posted messages, paint requests and timers; waiting moves the virtual
// clock on; dialogs take the answers the script holds for them.
#include <algorithm>

#include "platform/headless/headless.h"
#include "platform/headless/headless_ops.h"

namespace {

constexpr int QUIT_COMMAND = 101;

Message message_of(MessageKind kind, uint32_t code = 0) {
    Message m;
    m.kind = kind;
    m.code = code;
    return m;
}

// Moves every event whose time has come into the queue, then the deadline.
void release_due_events() {
    const uint64_t now = headless.clock_ms;
    while (headless.next_event < headless.events.size() &&
           headless.events[headless.next_event].at_ms <= now) {
        const HeadlessEvent& e = headless.events[headless.next_event++];
        std::deque<Message>& q = headless.queue;
        switch (e.kind) {
            case HeadlessEventKind::KEY_DOWN:
                q.push_back(message_of(MessageKind::KEY_DOWN, e.value));
                break;
            case HeadlessEventKind::KEY_UP:
                q.push_back(message_of(MessageKind::KEY_UP, e.value));
                break;
            case HeadlessEventKind::LBUTTON_DOWN:
                q.push_back(message_of(MessageKind::LBUTTON_DOWN));
                break;
            case HeadlessEventKind::LBUTTON_UP:
                q.push_back(message_of(MessageKind::LBUTTON_UP));
                break;
            case HeadlessEventKind::RBUTTON:
                q.push_back(message_of(MessageKind::RBUTTON_DOWN));
                q.push_back(message_of(MessageKind::RBUTTON_UP));
                break;
            case HeadlessEventKind::DROP: {
                Message m = message_of(MessageKind::DROP_FILES);
                m.names = e.names;
                q.push_back(m);
                break;
            }
            case HeadlessEventKind::INSTANCE:
                // One message a name, as a second player sends them.
                for (const std::string& name : e.names) {
                    Message m = message_of(MessageKind::INSTANCE_NAME);
                    m.names = {name};
                    q.push_back(m);
                }
                break;
            case HeadlessEventKind::COMMAND:
                q.push_back(message_of(MessageKind::COMMAND, e.value));
                break;
            case HeadlessEventKind::JOYSTICK:
                headless.joystick_word = e.value;
                break;
            case HeadlessEventKind::CLOSE:
                q.push_back(message_of(MessageKind::CLOSE));
                break;
            case HeadlessEventKind::ACTIVATE:
                q.push_back(message_of(MessageKind::ACTIVATE));
                q.push_back(message_of(MessageKind::SET_FOCUS));
                break;
            case HeadlessEventKind::DEACTIVATE:
                q.push_back(message_of(MessageKind::DEACTIVATE));
                q.push_back(message_of(MessageKind::KILL_FOCUS));
                break;
            default:
                break;  // dialog answers are kept apart
        }
    }
    if (!headless.deadline_sent && now >= headless.deadline_ms) {
        headless.deadline_sent = true;
        headless.queue.push_back(message_of(MessageKind::COMMAND, QUIT_COMMAND));
    }
}

// Keys pressed while Alt is held, and Alt and F10 themselves, arrive as
// system keys; the key table follows every input message taken.
void take_input(Message* m) {
    const int vk = static_cast<int>(m->code & 0xFF);
    switch (m->kind) {
        case MessageKind::KEY_DOWN:
        case MessageKind::KEY_UP: {
            const bool down = m->kind == MessageKind::KEY_DOWN;
            if (headless.held[VK_MENU] || vk == VK_MENU || vk == VK_F10)
                m->kind = down ? MessageKind::SYS_KEY_DOWN : MessageKind::SYS_KEY_UP;
            headless.held[vk] = down;
            break;
        }
        case MessageKind::LBUTTON_DOWN:
            headless.held[VK_LBUTTON] = true;
            break;
        case MessageKind::LBUTTON_UP:
            headless.held[VK_LBUTTON] = false;
            break;
        case MessageKind::RBUTTON_DOWN:
            headless.held[VK_RBUTTON] = true;
            break;
        case MessageKind::RBUTTON_UP:
            headless.held[VK_RBUTTON] = false;
            break;
        default:
            break;
    }
}

// The first time after the clock at which something is scheduled.
uint64_t next_scheduled() {
    uint64_t next = headless_next_timer_due();
    if (headless.next_event < headless.events.size())
        next = std::min(next, headless.events[headless.next_event].at_ms);
    if (!headless.deadline_sent) next = std::min(next, headless.deadline_ms);
    return next;
}

// The earliest answer that no dialog has taken yet, once its time has come
// (the answers are in time order).
const DialogAnswer* take_answer(const std::vector<DialogAnswer>& answers, size_t& next) {
    if (next >= answers.size() || answers[next].at_ms > headless.clock_ms) return nullptr;
    return &answers[next++];
}

}  // namespace

bool headless_take_message(Message* out) {
    if (!headless.window.exists) {
        // Without a window only timers are delivered.
        return headless_take_due_timer(out);
    }
    release_due_events();
    if (!headless.queue.empty()) {
        *out = headless.queue.front();
        headless.queue.pop_front();
        take_input(out);
        return true;
    }
    if (headless.window.paint_pending) {
        *out = message_of(MessageKind::PAINT, headless.window.erase_pending ? 1 : 0);
        headless.window.paint_pending = false;
        headless.window.erase_pending = false;
        return true;
    }
    return headless_take_due_timer(out);
}

bool headless_message_waiting() {
    const uint64_t now = headless.clock_ms;
    if (headless_next_timer_due() <= now) return true;
    if (!headless.window.exists) return false;
    return !headless.queue.empty() || headless.window.paint_pending ||
           (headless.next_event < headless.events.size() &&
            headless.events[headless.next_event].at_ms <= now) ||
           (!headless.deadline_sent && headless.deadline_ms <= now);
}

void headless_wait_message(uint32_t timeout_ms) {
    ++headless.waits;
    const uint64_t now = headless.clock_ms;
    const uint64_t next = next_scheduled();
    uint64_t until;
    if (timeout_ms == WAIT_NO_LIMIT) {
        if (headless_message_waiting() || next == UINT64_MAX) return;
        until = next;
    } else {
        // Virtual time passes by the rule: the whole timeout, or up to the
        // next moment something is scheduled.
        until = now + timeout_ms;
        if (next > now) until = std::min(until, next);
    }
    if (until > now) headless.clock_ms = static_cast<uint32_t>(until);
}

void headless_post_message(uint32_t code) {
    headless.posted_messages.push_back(code);
    if (headless.window.exists) headless.queue.push_back(message_of(MessageKind::POSTED, code));
}

void headless_pump_messages() {
    Message m;
    while (headless.window.exists && headless.window.procedure && headless_take_message(&m))
        headless.window.procedure(m);
}

// The deadline does not count: it only ends the run.
bool headless_input_possible() {
    if (headless_message_waiting() || headless_next_timer_due() != UINT64_MAX) return true;
    return headless.window.exists && headless.next_event < headless.events.size();
}

bool headless_option_dialog(std::string* text, size_t max_chars) {
    headless.last_option_dialog_text = *text;
    const DialogAnswer* a = take_answer(headless.dialog_answers, headless.next_dialog_answer);
    if (!a || !a->ok) return false;
    *text = a->text.substr(0, max_chars);
    return true;
}

void headless_about_box(const AboutText&) {
    take_answer(headless.dialog_answers, headless.next_dialog_answer);
}

bool headless_open_file_dialog(const OpenFileRequest&, std::string* path) {
    const DialogAnswer* a = take_answer(headless.open_answers, headless.next_open_answer);
    if (!a || !a->ok) return false;
    *path = a->text;
    return true;
}
