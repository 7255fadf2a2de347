// The headless sound device and timers in virtual time.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/headless/headless.h"

namespace {

// Runs against the global headless state, which is reset on both sides of each test so that
// buffers, timers and the clock don't carry over. Time moves only when a test sets it.
class HeadlessDevices : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        ASSERT_EQ(platform->sound_open_device(), 1);
    }
    void TearDown() override { headless_reset(); }

    // Returns 0 when the device refuses the buffer, and then skips the write. Samples are unsigned
    // bytes with silence at 0x80, so the default 0x90 is a quiet constant level.
    static int make(int32_t rate, uint32_t bytes, uint8_t v = 0x90) {
        int id = platform->sound_create(rate, bytes);
        std::vector<uint8_t> d(bytes, v);
        if (id) platform->sound_write(id, d.data(), bytes);
        return id;
    }
    static bool playing(int id) { return platform->sound_status(id) & SOUND_PLAYING; }
    // Only assigns the clock. Sound status follows from it at the next query, but due timers wait
    // for headless_deliver_due_timers.
    static void at(uint32_t tick) { headless.clock_ms = tick; }
};

TEST_F(HeadlessDevices, BufferPlaysForLengthOverRate) {
    struct Case {
        int32_t rate;
        uint32_t bytes;
        uint32_t last_playing_ms;  // (t - t0) x R < L x 1000
    };
    // The limit is strict and isn't rounded to whole milliseconds first. For 44101 bytes at 22050,
    // 2000 * 22050 = 44100000 is still below 44101000, so tick 2000 plays and 2001 doesn't. One
    // byte at 100000 plays only on its starting tick.
    const Case cases[] = {
        {16540, 16540, 999}, {1000, 3, 2}, {100000, 1, 0}, {22050, 44101, 2000}, {100, 1, 9}};
    for (const Case& c : cases) {
        // Each case winds the clock back to 5, which also shows that playing time counts from the
        // play call and not from zero.
        at(5);
        int id = make(c.rate, c.bytes);
        platform->sound_play(id, false);
        at(5 + c.last_playing_ms);
        EXPECT_TRUE(playing(id)) << c.rate << " " << c.bytes;
        at(6 + c.last_playing_ms);
        EXPECT_FALSE(playing(id)) << c.rate << " " << c.bytes;
        platform->sound_release(id);
    }
}

// Rates from 100 to 100000 are accepted, both ends included. Closing the device drops the two
// buffers created here and makes further creation fail.
TEST_F(HeadlessDevices, CreateRefusesBadRatesAndEmptyBuffers) {
    EXPECT_EQ(platform->sound_create(99, 10), 0);
    EXPECT_EQ(platform->sound_create(100001, 10), 0);
    EXPECT_EQ(platform->sound_create(1000, 0), 0);
    EXPECT_NE(platform->sound_create(100, 1), 0);
    EXPECT_NE(platform->sound_create(100000, 1), 0);
    platform->sound_close_device();
    EXPECT_EQ(platform->sound_create(1000, 10), 0);
    EXPECT_TRUE(headless.sound_buffers.empty());
}

TEST_F(HeadlessDevices, LoopingBufferToldToPlayOnceEndsItsPass) {
    int id = make(1000, 100);  // 100 ms a pass
    platform->sound_play(id, true);
    at(100000);
    EXPECT_EQ(platform->sound_status(id), SOUND_PLAYING | SOUND_LOOPING);
    at(100250);
    platform->sound_play(id, false);  // k = 2503 passes in all
    EXPECT_EQ(platform->sound_status(id), SOUND_PLAYING);
    // The pass running at 100250 began at 100200, so it is allowed to finish at 100300 instead of
    // stopping at once or starting over.
    at(100299);
    EXPECT_TRUE(playing(id));
    at(100300);
    EXPECT_FALSE(playing(id));
}

// Time spent stopped doesn't count: 40 of 100 ms are used before the stop, so resuming at 500
// leaves 60 ms and ends at 560. The rewind at 659 keeps the buffer playing but restarts its 100
// ms, moving the end from 660 to 759.
TEST_F(HeadlessDevices, StopKeepsThePositionAndRewindResets) {
    int id = make(1000, 100);
    platform->sound_play(id, false);
    at(40);
    platform->sound_stop(id);
    at(500);
    EXPECT_FALSE(playing(id));
    platform->sound_play(id, false);
    at(559);
    EXPECT_TRUE(playing(id));
    at(560);
    EXPECT_FALSE(playing(id));
    platform->sound_play(id, false);  // ended: starts again from the beginning
    at(659);
    EXPECT_TRUE(playing(id));
    platform->sound_rewind(id);
    at(758);
    EXPECT_TRUE(playing(id));
    at(759);
    EXPECT_FALSE(playing(id));
}

TEST_F(HeadlessDevices, TimersFireInTimeOrder) {
    // The callbacks capture nothing, so their shared record is static, and it is cleared in case
    // the test is repeated in one process.
    static std::vector<int> fired;
    fired.clear();
    at(3);
    int a = platform->timer_set(55, [] { fired.push_back(1); });
    at(10);
    platform->timer_set(50, [] { fired.push_back(2); });
    at(57);
    headless_deliver_due_timers();
    EXPECT_TRUE(fired.empty());
    at(160);  // due: 1 at 58, 113; 2 at 60, 110, 160
    headless_deliver_due_timers();
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 2, 1, 2}));
    platform->timer_kill(a);
    // Timer 2 is next due at 210 and fires once; the killed timer would have been due at 168.
    at(220);
    headless_deliver_due_timers();
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 2, 1, 2, 2}));
}

TEST_F(HeadlessDevices, TimerCallbackMayKillItsTimer) {
    static int id = 0;
    static int calls = 0;
    calls = 0;
    id = platform->timer_set(10, [] {
        ++calls;
        platform->timer_kill(id);
    });
    at(100);
    // Ten periods have passed, but the kill inside the first callback must cancel the remaining
    // nine while delivery is still under way.
    headless_deliver_due_timers();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(headless.timers.empty());
}

TEST_F(HeadlessDevices, CaptureFollowsPlayStopAndLoops) {
    headless.capture_sound = true;
    at(10);
    int id = make(CAPTURE_RATE, 441, 0xC0);  // 10 ms
    platform->sound_play(id, true);
    at(30);
    platform->sound_play(id, false);  // ends its third pass at 40
    int other = make(CAPTURE_RATE, 4410, 0xA0);
    platform->sound_play(other, false);
    at(35);
    platform->sound_stop(other);
    std::vector<int16_t> out(2205);  // 50 ms
    // The clock stands at 35, yet 50 ms are requested, so the later samples follow from how the
    // buffers were left. At 44.1 samples a millisecond, tick 10 is sample 441 and tick 35 is
    // 1543.5, which makes 1544 the first sample without the stopped buffer. Overlapping sounds are
    // added.
    headless_capture_samples(0, out.size(), out.data());
    EXPECT_EQ(out[440], 0);
    EXPECT_EQ(out[441], 0x40 * 256);
    EXPECT_EQ(out[1322], 0x40 * 256);
    EXPECT_EQ(out[1323], (0x40 + 0x20) * 256);  // tick 30
    EXPECT_EQ(out[1543], (0x40 + 0x20) * 256);
    EXPECT_EQ(out[1544], 0x40 * 256);  // tick 35: the other one stopped
    EXPECT_EQ(out[1763], 0x40 * 256);
    EXPECT_EQ(out[1764], 0);  // tick 40: the pass has ended
}

TEST_F(HeadlessDevices, WavFileHoldsTheCapture) {
    headless.capture_sound = true;
    int id = make(8000, 80, 0x00);
    platform->sound_play(id, false);
    std::string path = ::testing::TempDir() + "capture.wav";
    ASSERT_TRUE(headless_write_wav(path, 20));
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    // 20 ms at 44100 is 882 samples of two bytes after a 44-byte header. The check is fatal
    // because the reads below index without bounds checks.
    ASSERT_EQ(b.size(), 44u + 882 * 2);
    auto le32 = [&](size_t o) { return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | b[o + 3] << 24; };
    auto le16 = [&](size_t o) { return b[o] | b[o + 1] << 8; };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44 plus the data.
    EXPECT_EQ(le32(4), 36 + 882 * 2);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le16(20), 1);
    EXPECT_EQ(le16(22), 1);
    EXPECT_EQ(le32(24), 44100);
    EXPECT_EQ(le16(34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(40), 882 * 2);
    std::vector<int16_t> expected(882);
    headless_capture_samples(0, expected.size(), expected.data());
    EXPECT_EQ(expected[0], -32768);
    EXPECT_EQ(expected[881], 0);  // 10 ms of sound, then silence
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(static_cast<int16_t>(le16(44 + 2 * i)), expected[i]) << i;
}

TEST_F(HeadlessDevices, JoystickReadsTheScriptedWord) {
    uint32_t w = 0;
    EXPECT_EQ(platform->joystick_open(), 0);
    headless.joystick_present = true;
    ASSERT_EQ(platform->joystick_open(), 1);
    headless.joystick_word = 0x21;
    ASSERT_EQ(platform->joystick_read(&w), 1);
    EXPECT_EQ(w, 0x21u);
    headless.joystick_connected = false;
    EXPECT_EQ(platform->joystick_read(&w), 0);
    platform->joystick_close();
    // Plugged in again, so the refused read can only come from the close: reading needs an open
    // joystick as well as a connected one.
    headless.joystick_connected = true;
    EXPECT_EQ(platform->joystick_read(&w), 0);
}

}  // namespace
