// Headless platform: a virtual clock, scripted input and recorded output, so
// that the same input always gives the same run.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/mixer.h"
#include "platform/platform.h"

// The headless screen: the position checks of the settings use it.
constexpr int HEADLESS_SCREEN_WIDTH = 1920;
constexpr int HEADLESS_SCREEN_HEIGHT = 1080;
// The window's frame adds only the menu bar above the client area.
constexpr int HEADLESS_MENU_HEIGHT = 20;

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

// One line of an event script: input that arrives at a virtual time.
enum class HeadlessEventKind : int {
    KEY_DOWN,
    KEY_UP,
    LBUTTON_DOWN,
    LBUTTON_UP,
    RBUTTON,
    DROP,
    INSTANCE,
    COMMAND,
    JOYSTICK,
    CLOSE,
    ACTIVATE,
    DEACTIVATE,
    DIALOG_OK,
    DIALOG_CANCEL,
    OPEN_DIALOG,
    OPEN_DIALOG_CANCEL,
};

struct HeadlessEvent {
    uint64_t at_ms = 0;
    HeadlessEventKind kind = HeadlessEventKind::CLOSE;
    uint32_t value = 0;              // key, command id or joystick word
    std::vector<std::string> names;  // paths; the dialog text as names[0]
};

// The answer waiting for the next dialog of its kind.
struct DialogAnswer {
    uint64_t at_ms = 0;
    bool ok = false;
    std::string text;  // the option text, or the chosen file
};

struct HeadlessWindow {
    bool exists = false;
    int x = 0, y = 0;
    int client_width = 0, client_height = 0;
    bool minimised = false;
    std::vector<uint8_t> client;  // client_width x client_height RGB
    std::set<int> checked;        // menu items with a check mark
    bool paint_pending = false;
    bool erase_pending = false;
    WindowProcedure procedure = nullptr;
};

// The exclusive full screen: two 8-bit surfaces and a palette.
struct HeadlessScreen {
    bool available = true;  // the headless full screen is always there unless a test says not
    bool active = false;
    std::array<std::vector<uint8_t>, 2> surfaces;  // FULLSCREEN_WIDTH x FULLSCREEN_HEIGHT each
    int visible = 0;                               // index of the primary surface
    std::array<RgbFlags, 256> palette{};
    uint32_t fail_enter = 0;  // an error code the next enter gives (tests)
    uint64_t vertical_blanks = 0;
    std::vector<std::string> notes;  // error notes written on the surfaces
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

    // The message queue and the scripted input.
    std::deque<Message> queue;              // posted and due input, in order
    std::vector<uint32_t> posted_messages;  // every message posted, in order
    std::vector<HeadlessEvent> events;      // the event script, in time order
    size_t next_event = 0;                  // first event not yet due
    std::vector<DialogAnswer> dialog_answers;
    size_t next_dialog_answer = 0;
    std::vector<DialogAnswer> open_answers;
    size_t next_open_answer = 0;
    uint64_t deadline_ms = UINT64_MAX;  // the run ends (Quit) when the clock reaches it
    bool deadline_sent = false;
    uint64_t waits = 0;  // calls of wait_message

    HeadlessWindow window;
    HeadlessScreen screen;
    std::array<Rgb, 256> screen_palette{};  // the colours last given to the screen
    CursorShape cursor = CursorShape::ARROW;
    std::string window_title;  // the main window's title (UTF-8)
    std::string frames_dir;    // where show_frame writes pictures; empty: nowhere
    uint64_t frame_count = 0;
    std::vector<std::string> frame_errors;  // frames that could not be written

    bool second_path = false;  // the second window path is there (--second-path)

    // The instance channel: whether a player already runs.
    bool running_player = false;
    bool print_sent = false;  // print each name sent as "instance: NAME" on stdout

    // The text the option dialog was shown last.
    std::string last_option_dialog_text;
};

extern HeadlessState headless;
extern const Platform HEADLESS_PLATFORM;

// Back to the start state: clock 0, no keys, no messages, no window.
void headless_reset();
void headless_advance(uint32_t ms);

// Delivers every timer whose time has come, in time order.
void headless_deliver_due_timers();
// When the next timer comes due, or UINT64_MAX.
uint64_t headless_next_timer_due();

// The captured sound (capture_sound on), mixed to 16-bit mono at 44,100 Hz:
// `count` samples from output sample `first`.
void headless_capture_samples(uint64_t first, size_t count, int16_t* out);

// Writes the captured sound from tick 0 to `until_ms` as a 16-bit mono
// 44,100 Hz WAV file; false when the file cannot be written.
bool headless_write_wav(const std::string& path, uint32_t until_ms);

// Reads an event script ("MS kind [arguments]" a line, blank lines and lines
// starting with '#' ignored) into the schedule. False with a message naming
// the line when the script cannot be read.
bool headless_load_events(const std::string& text, std::string* error);

// Whether input can still arrive: an event, a timer or the deadline to come.
bool headless_input_possible();

// The picture the screen shows: the full screen while it is taken, else the
// client area. RGB, rows top first.
void headless_screen_picture(int* width, int* height, std::vector<uint8_t>* rgb);
