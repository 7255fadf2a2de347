#include "platform/headless/headless.h"

#include <cstdio>

HeadlessState headless;

namespace {

uint32_t headless_tick_count() {
    return headless.clock_ms;
}

bool headless_key_down(int vk) {
    return vk >= 0 && vk < 256 && headless.held[vk];
}

int headless_message_box(const std::string& text, const std::string& caption, unsigned) {
    headless.messages.push_back({caption, text});
    if (headless.echo_messages) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return 1;
}

void headless_set_window_title(const std::string& title) {
    headless.window_title = title;
}

void headless_set_cursor(CursorShape shape) {
    headless.cursor = shape;
}

}  // namespace

const Platform HEADLESS_PLATFORM = {
    "headless",           headless_tick_count,       headless_key_down,
    headless_message_box, headless_set_window_title, headless_set_cursor,
};

void headless_reset() {
    bool echo = headless.echo_messages;
    headless = HeadlessState{};
    headless.echo_messages = echo;
}

void headless_advance(uint32_t ms) {
    headless.clock_ms += ms;
}

void headless_deliver_due_timers() {}
