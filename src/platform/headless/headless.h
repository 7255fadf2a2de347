// Headless platform: a virtual clock, scripted input and recorded output, so
// that the same input always gives the same run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct RecordedMessage {
    std::string caption;
    std::string text;
};

// A sound that started playing on a channel.
struct RecordedSound {
    uint32_t at_ms = 0;
    int channel = 0;
    uint32_t length = 0;
    int32_t rate = 0;
    bool loop = false;
    std::string sha256;  // of the bytes it played
};

struct HeadlessState {
    uint32_t clock_ms = 0;                  // the virtual tick count
    std::array<bool, 256> held{};           // keys held down, by virtual-key code
    std::vector<RecordedMessage> messages;  // every message box shown, in order
    std::vector<RecordedSound> sounds;      // every sound started, in order
    bool echo_messages = true;              // also print "caption: text" on stderr
    std::string window_title;               // the main window's title (UTF-8)
    CursorShape cursor = CursorShape::ARROW;
};

extern HeadlessState headless;
extern const Platform HEADLESS_PLATFORM;

// Back to the start state: clock 0, no keys, no messages.
void headless_reset();
void headless_advance(uint32_t ms);

// Delivers every timer whose time has come, in time order (called before
// each interpreter step by the headless run loops).
void headless_deliver_due_timers();
