// Headless platform: a virtual clock, scripted input and recorded output, so
// that the same input always gives the same run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sound/mixer.h"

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

// A sound buffer playing in virtual time. Positions are in 1/1000 samples:
// after t ms at rate R a buffer has moved t x R units.
struct HeadlessSoundBuffer {
    int id = 0;
    int32_t rate = 0;
    std::shared_ptr<std::vector<uint8_t>> data;
    bool playing = false;
    bool loop_flag = false;    // what the status reports as looping
    bool wrap = false;         // the position runs on past the end
    uint32_t t0 = 0;           // tick at which the current play began
    uint64_t base_units = 0;   // position at t0 (not wrapped)
    uint64_t limit_units = 0;  // plays while the position is below this
    uint64_t rest_units = 0;   // position while not playing
    int segment = -1;          // its open stretch in the capture, if any
};

struct HeadlessTimer {
    int id = 0;
    uint32_t period_ms = 0;
    uint64_t next_due = 0;
    void (*callback)() = nullptr;
};

struct HeadlessState {
    uint32_t clock_ms = 0;                  // the virtual tick count
    std::array<bool, 256> held{};           // keys held down, by virtual-key code
    std::vector<RecordedMessage> messages;  // every message box shown, in order
    std::vector<RecordedSound> sounds;      // every sound started, in order
    bool echo_messages = true;              // also print "caption: text" on stderr

    // Sound device.
    bool sound_device_present = true;  // false: opening the device fails
    bool sound_device_open = false;
    int next_sound_id = 1;
    std::vector<HeadlessSoundBuffer> sound_buffers;
    bool capture_sound = false;       // keep the stretches for the mixer
    std::vector<MixSegment> capture;  // every stretch played, for --wav

    // Timers.
    int next_timer_id = 1;
    std::vector<HeadlessTimer> timers;

    // Joystick, driven by scripted input.
    bool joystick_present = false;   // a joystick can be opened
    bool joystick_connected = true;  // false: reads fail (unplugged)
    bool joystick_open = false;
    uint32_t joystick_word = 0;

    std::vector<uint32_t> posted_messages;  // messages posted to the main window
    std::string window_title;               // the main window's title (UTF-8)
    CursorShape cursor = CursorShape::ARROW;
};

extern HeadlessState headless;
extern const Platform HEADLESS_PLATFORM;

// Back to the start state: clock 0, no keys, no messages.
void headless_reset();
void headless_advance(uint32_t ms);

// Delivers every timer whose time has come, in time order (called before
// each interpreter step by `run_headless_steps`).
void headless_deliver_due_timers();

// The captured sound (capture_sound on), mixed to 16-bit mono at 44,100 Hz:
// `count` samples from output sample `first`.
void headless_capture_samples(uint64_t first, size_t count, int16_t* out);

// Writes the captured sound from tick 0 to `until_ms` as a 16-bit mono
// 44,100 Hz WAV file; false when the file cannot be written.
bool headless_write_wav(const std::string& path, uint32_t until_ms);
