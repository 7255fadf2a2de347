/*
 * Runs the sound command handlers directly against the headless platform and checks which sounds
 * it records, with what channel, length, rate and loop flag. The fixture opens the sound system on
 * top of the common set-up, fills slot 0 and leaves a stale slot 2. The tests then start sounds
 * through the handlers and read headless.sounds or the interpreter's repeat flag.
 */
#include "sound/sound.h"
#include "command_fixture.h"
#include "interpreter/commands.h"

namespace {

class SoundCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        load_dsound();
        sound_open();
        // Sound 0: 40 bytes in the loaded data; sound 2: a slot left from an
        // earlier package whose data lies past what is loaded now.
        sections.SoundIndex[0] = {store_item(std::vector<uint8_t>(40, 0x81)), 40};
        sections.SoundIndex[2] = {loader.counters.fill + 64, 10};
        // The stale sound ends 74 bytes past the fill mark, and the enlarged buffer reaches 144
        // past it. Reading it would therefore stay in bounds, and only a check against the fill
        // mark can reject it.
        sections.buffer.resize(sections.buffer.size() + 128);
    }
    void TearDown() override {
        sound_close();
        CommandTest::TearDown();
    }
};

TEST_F(SoundCommandTest, OnlyFilledSoundsPlayAndOnlyWithSoundOn) {
    struct {
        const char* what;
        void (*handler)();
        int32_t n;
        int use_pcm;
        bool plays;
    } cases[] = {
        {"pcm", cmd_pcm, 0, 1, true},         {"pcml", cmd_pcml, 0, 1, true},
        {"sound off", cmd_pcm, 0, 0, false},  {"never filled", cmd_pcm, 1, 1, false},
        {"left over", cmd_pcml, 2, 1, false}, {"number 64", cmd_pcm, 64, 1, false},
        {"negative", cmd_pcm, -1, 1, false},
    };
    for (const auto& c : cases) {
        headless.sounds.clear();
        // Channels and the record are cleared so that no case sees the sound of the one before.
        pcm_stop(0xF);
        settings.USEPCM = c.use_pcm;
        run(c.handler, {c.n, 2});
        EXPECT_EQ(headless.sounds.size(), c.plays ? 1u : 0u) << c.what;
        if (c.plays && !headless.sounds.empty()) {
            EXPECT_EQ(headless.sounds[0].channel, 2);
            EXPECT_EQ(headless.sounds[0].length, 40u);
            EXPECT_EQ(headless.sounds[0].loop, c.handler == cmd_pcml);
        }
    }
}

TEST_F(SoundCommandTest, PwtWaitsOnlyForMaskedChannelsThatPlay) {
    run(cmd_pcm, {0, 3});
    // Channel 3 is bit value 4, and -5 has every bit set but that one. The flag isn't reset
    // between cases, so pwt itself has to clear it.
    const struct {
        int32_t mask;
        bool waits;
    } cases[] = {{4, true}, {0xF, true}, {1, false}, {0, false}, {-1, true}, {-5, false}};
    for (const auto& c : cases) {
        run(cmd_pwt, {c.mask});
        EXPECT_EQ(interpreter.repeat_instruction, c.waits) << c.mask;
    }
    run(cmd_pst, {4});
    run(cmd_pwt, {4});
    EXPECT_FALSE(interpreter.repeat_instruction);
}

TEST_F(SoundCommandTest, RateAppliesToSoundsStartedLater) {
    run(cmd_pcm, {0, 1});
    run(cmd_rate, {11025});
    run(cmd_pcm, {0, 2});
    ASSERT_EQ(headless.sounds.size(), 2u);
    EXPECT_EQ(headless.sounds[0].rate, 16540);
    EXPECT_EQ(headless.sounds[1].rate, 11025);
    EXPECT_EQ(sound.pcm_rate, 11025);
}

}  // namespace
