// The four channels in virtual time. The rate is 1000 samples per second, so
// a sound of n bytes plays for n ms.
#include <gtest/gtest.h>

#include <vector>

#include "config/settings.h"
#include "interpreter/interpreter.h"
#include "platform/headless/headless.h"
#include "platform/headless/sha256.h"
#include "sound/sound.h"
#include "support/engine_fixture.h"

namespace {

// Checks that sounds start, chain, loop, stop and fall silent on the expected channel at the
// expected virtual millisecond. Each test starts from a reset engine with sound on and open, moves
// the clock in steps of one millisecond, and reads the results from the headless log of started
// sounds, the timer list and the playing, looping and queued masks. In the masks channel n is bit
// n - 1, so channel 3 reads 0x4. A poll timer starts chained sounds, so their times are counted
// from the chain call in steps of 55 ms.
class Channels : public ::testing::Test {
protected:
    void SetUp() override {
        reset_headless_engine();
        settings.USEPCM = 1;
        sound.pcm_rate = 1000;
        load_dsound();
        sound_open();
    }
    void TearDown() override { unload_dsound(); }

    // One millisecond per step, timers delivered before each step.
    static void run_ms(uint32_t ms) {
        // Steps of one tick let a poll due at 110 run with the clock at exactly 110. One large
        // jump would deliver timers late and change the recorded start times.
        for (uint32_t i = 0; i < ms; ++i) {
            headless_advance(1);
            headless_deliver_due_timers();
        }
    }

    static std::vector<uint8_t> bytes(size_t n, uint8_t v = 0x90) {
        return std::vector<uint8_t>(n, v);
    }

    void play(int ch, size_t ms, int loop = 0) {
        // The bytes live only as long as this call, while the sound goes on in virtual time.
        auto d = bytes(ms);
        pcm_play(d.data(), static_cast<uint32_t>(d.size()), ch, loop);
    }
    void chain(int ch, const std::vector<uint8_t>& d, int loop = 0) {
        pcm_queue(d.data(), static_cast<uint32_t>(d.size()), ch, loop);
    }
    static int last_channel() {
        // -1 stands for an empty log. A refused play adds no entry, so this would still return the
        // sound before it; tests of refused plays look at the log's size instead.
        return headless.sounds.empty() ? -1 : headless.sounds.back().channel;
    }
};

// Channel 0 asks for a choice: the lowest idle channel, else the lowest playing one that does not
// loop, else channel 1. With 1, 3 and 4 looping and 2 playing once, the choice is 2.
TEST_F(Channels, ChannelZeroChoosesByPlayingThenLooping) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> busy;  // (channel, loop) started first
        int expected;
    };
    const Case cases[] = {
        {"all idle", {}, 1},
        {"1 and 2 play", {{1, 0}, {2, 0}}, 3},
        {"1 and 3 play", {{1, 1}, {3, 0}}, 2},
        {"all play, 2 alone not looping", {{1, 1}, {2, 0}, {3, 1}, {4, 1}}, 2},
        {"all play, none loops", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 1},
        {"all loop", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, 1},
    };
    for (const Case& c : cases) {
        // No virtual time passes in this test, so the sounds of the case before would still be
        // playing.
        pcm_stop(0xFF);
        for (auto [ch, loop] : c.busy) play(ch, 500, loop);
        play(0, 10);
        EXPECT_EQ(last_channel(), c.expected) << c.name;
    }
}

TEST_F(Channels, ChannelNumbersOutOfRange) {
    // A number above 4 falls to channel 4, while a negative one starts nothing and leaves the log
    // and the mask as they were.
    play(7, 10);
    EXPECT_EQ(last_channel(), 4);
    EXPECT_EQ(pcm_playing_mask(), 0x8u);
    size_t logged = headless.sounds.size();
    play(-1, 10);
    EXPECT_EQ(headless.sounds.size(), logged);
    EXPECT_EQ(pcm_playing_mask(), 0x8u);
}

TEST_F(Channels, FinishedSoundsFreeTheirChannelForTheChoice) {
    play(1, 10);
    run_ms(9);
    EXPECT_EQ(pcm_playing_mask(), 0x1u);
    // Ten bytes end at tick 10, so tick 9 is the last at which the channel is busy.
    run_ms(1);
    EXPECT_EQ(pcm_playing_mask(), 0u);
    play(0, 10);
    EXPECT_EQ(last_channel(), 1);
}

TEST_F(Channels, PlayReplacesTheChannelsSoundAndLoops) {
    play(2, 100, 1);
    EXPECT_EQ(pcm_looping_mask(), 0x2u);
    run_ms(1000);
    EXPECT_EQ(pcm_playing_mask(), 0x2u);
    play(2, 10);  // replaces the loop
    EXPECT_EQ(pcm_looping_mask(), 0u);
    run_ms(10);
    EXPECT_EQ(pcm_playing_mask(), 0u);
}

TEST_F(Channels, RecordsEverySoundStarted) {
    std::vector<uint8_t> d = {1, 2, 3, 4, 5};
    run_ms(7);
    sound.pcm_rate = 22050;
    pcm_play(d.data(), 5, 3, 1);
    ASSERT_EQ(headless.sounds.size(), 1u);
    const RecordedSound& s = headless.sounds[0];
    EXPECT_EQ(s.at_ms, 7u);
    EXPECT_EQ(s.channel, 3);
    EXPECT_EQ(s.length, 5u);
    EXPECT_EQ(s.rate, 22050);
    EXPECT_TRUE(s.loop);
    EXPECT_EQ(s.sha256, sha256_hex(d.data(), d.size()));
    // A later rate does not change a sound that plays.
    sound.pcm_rate = 100;
    EXPECT_EQ(pcm_looping_mask(), 0x4u);
}

TEST_F(Channels, BuffersThatCannotBeMadeDoNotPlayAndAreNotLogged) {
    // Rates from 100 to 100000 are accepted, both ends included; these are the values just
    // outside, zero and a negative one.
    for (int32_t rate : {99, 100001, 0, -5}) {
        sound.pcm_rate = rate;
        play(1, 10);
    }
    // The rate is valid again, so only the length of zero can keep this sound from playing.
    sound.pcm_rate = 1000;
    play(1, 0);
    EXPECT_TRUE(headless.sounds.empty());
    EXPECT_EQ(pcm_playing_mask(), 0u);
    for (int32_t rate : {100, 100000}) {
        sound.pcm_rate = rate;
        play(0, 10);
    }
    EXPECT_EQ(headless.sounds.size(), 2u);
}

TEST_F(Channels, StopFreesMaskedChannelsOnly) {
    // Channels 1 and 3 loop. Mask 0x5 has bits 0 and 2 set and stops just those two, leaving 2 and
    // 4, which is 0xA.
    for (int ch = 1; ch <= 4; ++ch) play(ch, 100, ch % 2);
    pcm_stop(0x5);
    EXPECT_EQ(pcm_playing_mask(), 0xAu);
    pcm_stop(0xFF);
    EXPECT_EQ(pcm_playing_mask(), 0u);
    EXPECT_EQ(pcm_looping_mask(), 0u);
}

TEST_F(Channels, SoundOffOrNoDeviceStaysSilent) {
    settings.USEPCM = 0;
    play(1, 100);
    EXPECT_EQ(pcm_playing_mask(), 0u);
    settings.USEPCM = 1;
    // Sound is on again, so a zero here shows that the earlier play was dropped and not merely
    // hidden.
    EXPECT_EQ(pcm_playing_mask(), 0u);
    play(1, 100, 1);
    settings.USEPCM = 0;  // the masks read 0 while sound is off
    EXPECT_EQ(pcm_playing_mask(), 0u);
    EXPECT_EQ(pcm_looping_mask(), 0u);

    settings.USEPCM = 1;
    sound_close();
    headless.sound_device_present = false;
    sound_open();
    play(1, 100);
    chain(1, bytes(10));
    EXPECT_EQ(pcm_playing_mask(), 0u);
    EXPECT_TRUE(headless.messages.empty());
    EXPECT_TRUE(headless.timers.empty());
}

TEST_F(Channels, ChainOnIdleChannelDoesNothing) {
    play(1, 100);
    for (int ch : {0, 2, 5, -1}) chain(ch, bytes(10));
    EXPECT_EQ(sound.queued_mask, 0u);
    EXPECT_TRUE(headless.timers.empty());
}

TEST_F(Channels, ChainedSoundStartsAtThePollAfterTheEnd) {
    play(1, 100);
    chain(1, bytes(30, 0x11));
    EXPECT_EQ(sound.queued_mask, 0x1u);
    run_ms(109);  // polls at 55 (busy); the first sound ends at 100
    EXPECT_EQ(headless.sounds.size(), 1u);
    EXPECT_EQ(pcm_playing_mask(), 0u);
    run_ms(1);  // poll at 110
    ASSERT_EQ(headless.sounds.size(), 2u);
    EXPECT_EQ(headless.sounds[1].at_ms, 110u);
    EXPECT_EQ(headless.sounds[1].channel, 1);
    EXPECT_FALSE(headless.sounds[1].loop);
    EXPECT_EQ(pcm_playing_mask(), 0x1u);
    // The poll found nothing queued playing, so the timer is gone; the
    // channel stays queued.
    EXPECT_TRUE(headless.timers.empty());
    EXPECT_EQ(sound.queued_mask, 0x1u);
}

TEST_F(Channels, ChainOnLoopingChannelFinishesThePassThenLoops) {
    play(2, 100, 1);
    run_ms(250);  // in the third pass
    // The chain ends the looping at once but not the pass, which began at 200 and runs to 300. The
    // first poll falls at 250 + 55 = 305, which leaves 5 ms of silence.
    chain(2, bytes(40, 0x22), 1);
    EXPECT_EQ(pcm_looping_mask(), 0u);
    EXPECT_EQ(pcm_playing_mask(), 0x2u);
    run_ms(49);  // tick 299: the third pass still plays
    EXPECT_EQ(pcm_playing_mask(), 0x2u);
    run_ms(1);
    EXPECT_EQ(pcm_playing_mask(), 0u);
    run_ms(5);  // the poll at 305 starts the chained loop
    ASSERT_EQ(headless.sounds.size(), 2u);
    EXPECT_EQ(headless.sounds[1].at_ms, 305u);
    EXPECT_TRUE(headless.sounds[1].loop);
    run_ms(1000);
    EXPECT_EQ(pcm_looping_mask(), 0x2u);
}

TEST_F(Channels, StoppedQueuedChannelRestartsAtTheNextPoll) {
    play(1, 100);
    chain(1, bytes(1000, 0x33));
    run_ms(110);
    ASSERT_EQ(headless.sounds.size(), 2u);
    run_ms(90);  // tick 200
    // Stopping leaves the queue alone. Channel 1 is then idle and still queued, so the next poll
    // starts its chained sound again.
    pcm_stop(15);
    EXPECT_EQ(pcm_playing_mask(), 0u);
    EXPECT_EQ(sound.queued_mask, 0x1u);
    play(2, 100);
    // The earlier timer went away at the poll of 110, so this chain starts a new one at 200, with
    // polls at 255 and 310.
    chain(2, bytes(10, 0x44));
    run_ms(55);  // poll at 255: channel 1 idle and queued, channel 2 busy
    ASSERT_EQ(headless.sounds.size(), 4u);
    EXPECT_EQ(headless.sounds[3].at_ms, 255u);
    EXPECT_EQ(headless.sounds[3].channel, 1);
    EXPECT_EQ(headless.sounds[3].sha256, headless.sounds[1].sha256);
    EXPECT_EQ(headless.timers.size(), 1u);
    run_ms(55);  // 310: channel 2 ended at 300; its chain starts, channel 1 busy
    ASSERT_EQ(headless.sounds.size(), 5u);
    EXPECT_EQ(headless.sounds[4].channel, 2);
    EXPECT_EQ(headless.timers.size(), 1u);
}

TEST_F(Channels, CloseForgetsTheQueueAndSilences) {
    play(1, 100, 1);
    chain(1, bytes(10));
    sound_close();
    EXPECT_EQ(sound.queued_mask, 0u);
    EXPECT_TRUE(headless.timers.empty());
    EXPECT_TRUE(headless.sound_buffers.empty());
    EXPECT_EQ(pcm_playing_mask(), 0u);
    play(1, 10);  // closed: nothing plays until the next open
    // Closing does not clear the log: the one entry is the loop from the start of the test.
    EXPECT_EQ(headless.sounds.size(), 1u);
    sound_open();
    play(1, 10);
    EXPECT_EQ(headless.sounds.size(), 2u);
}

TEST_F(Channels, ChainedBytesAreKeptWhenTheSourceChanges) {
    play(1, 10);
    std::vector<uint8_t> d = bytes(20, 0x55);
    std::string expected = sha256_hex(d.data(), d.size());
    chain(1, d);
    // Assigning the same size overwrites the vector's storage in place, so a queue that kept only
    // the pointer would play zeros and give another hash.
    d.assign(d.size(), 0);
    run_ms(55);
    ASSERT_EQ(headless.sounds.size(), 2u);
    EXPECT_EQ(headless.sounds[1].sha256, expected);
}

}  // namespace
