// stop_script by code, the run-state reset, and a step that stays inside the
// word-code area whatever the area holds.
#include <gtest/gtest.h>

#include "input/joystick.h"
#include "interpreter/word_asm.h"
#include "sound/sound.h"

namespace {

// Covers how a script stops, what a reset of the run state restores or leaves alone, and how
// single steps behave on damaged word-code. Stopping has two phases: stop_script stops the script
// and records what is left to do, and finish_stop completes the hand-over, so the state is checked
// after each. The other tests write straight into the global engine state or word_code, run the
// code, and compare. Each one relies on the fixture's fresh state, and loops repeat that reset for
// every case.
class RunState : public ::testing::Test {
protected:
    void SetUp() override { fresh_run_state(); }
};

TEST_F(RunState, StopCodesDecideWhatHappensToTheDisplay) {
    struct Case {
        int code;
        int state_after_stop;    // the display right after stop_script
        int state_after_finish;  // after the hand-over with nothing queued
        bool fatal, handover;    // what is left for the shell
        int queue_handover;      // until the hand-over is done
    };
    // Only the STOP_END codes leave a hand-over and keep the display showing until it is done.
    // With STOP_KEEP_DEVICES it goes on showing afterwards too, and queue_handover stays 0.
    const Case cases[] = {
        {STOP_FATAL, DRIVER_READY, DRIVER_READY, true, false, 0},
        {STOP_WINDOW, DRIVER_READY, DRIVER_READY, false, false, 0},
        {STOP_END, DRIVER_SHOWING, DRIVER_READY, false, true, 1},
        {STOP_END | STOP_KEEP_DEVICES, DRIVER_SHOWING, DRIVER_SHOWING, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fresh_run_state();
        video.current.begin_display();
        // Both flags are set so that the check after the stop can tell them apart: the joystick is
        // released, the library stays loaded.
        joystick.input_flags = INPUT_LIBRARY_LOADED | INPUT_JOYSTICK_ACQUIRED;
        interpreter.stopped = false;
        stop_script(c.code);
        EXPECT_EQ(joystick.input_flags, INPUT_LIBRARY_LOADED);
        EXPECT_TRUE(interpreter.stopped);
        EXPECT_EQ(video.driver_state, c.state_after_stop);
        EXPECT_EQ(interpreter.stop_request.fatal, c.fatal);
        EXPECT_EQ(interpreter.stop_request.handover, c.handover);
        EXPECT_EQ(loader.queue_handover, c.queue_handover);
        // Called for every code, including those without a hand-over, where it must leave the
        // display state as it is.
        finish_stop();
        EXPECT_EQ(video.driver_state, c.state_after_finish);
        EXPECT_EQ(loader.queue_handover, 0);
        EXPECT_FALSE(interpreter.stop_request.handover);
    }
}

TEST_F(RunState, ResetPutsTheRunStateBack) {
    // Everything is first moved off its default, so a field the reset forgets shows up below. The
    // values listed at the end of the test must survive.
    palettes.tone = ToneState{3, 4, 5, 6};
    palettes.base[7] = Rgb{1, 2, 3};
    palettes.palette_changed = 5;
    interpreter.repeat_instruction = true;
    interpreter.timer.timer_rate = 1;
    sound.pcm_rate = 2;
    interpreter.para_value = 9;
    interpreter.call_index = 17;
    interpreter.call_stack[3] = 44;
    interpreter.call_slot_written[3] = true;
    expressions.key_latch[0x41] = 1;
    expressions.variables.fill(3);
    video.screen_mode = 3;
    video.clear_request = 0;
    for (View& v : video.views) v = View{1, 2, 3, 4, 5, 6};
    std::fill(frame_buffer, frame_buffer + FB_BYTES, 0xAB);

    reset_run_state();

    EXPECT_EQ(palettes.tone.first, 0);
    EXPECT_EQ(palettes.tone.count, 256);
    EXPECT_EQ(palettes.tone.blend, 0);
    EXPECT_EQ(palettes.tone.level, 256);
    EXPECT_FALSE(interpreter.repeat_instruction);
    EXPECT_EQ(video.clear_request, 2);
    EXPECT_EQ(interpreter.timer.timer_rate, 6000);
    EXPECT_EQ(sound.pcm_rate, 16540);
    EXPECT_EQ(video.screen_mode, 0);
    // Only views 0 and 8 get a size, 320 x 200 and 640 x 480; the other views become empty.
    for (int i = 0; i < VIEW_COUNT; ++i) {
        const View& v = video.views[i];
        int32_t w = i == 0 ? 320 : i == 8 ? 640 : 0;
        int32_t h = i == 0 ? 200 : i == 8 ? 480 : 0;
        EXPECT_EQ(v.src_x, 0);
        EXPECT_EQ(v.src_y, 0);
        EXPECT_EQ(v.width, w);
        EXPECT_EQ(v.height, h);
        EXPECT_EQ(v.dst_x, 0);
        EXPECT_EQ(v.dst_y, 0);
    }
    EXPECT_EQ(expressions.variables, VariableStore{});
    EXPECT_EQ(interpreter.call_index, 0u);
    // The stack entry itself keeps its old value 44; only the mark that it was written is cleared.
    EXPECT_FALSE(interpreter.call_slot_written[3]);
    EXPECT_EQ(std::count(frame_buffer, frame_buffer + FB_BYTES, 0), FB_BYTES);
    // Left as they were.
    EXPECT_EQ(palettes.base[7].g, 2);
    EXPECT_EQ(palettes.palette_changed, 5u);
    EXPECT_EQ(interpreter.para_value, 9);
    EXPECT_EQ(interpreter.call_stack[3], 44u);
    EXPECT_EQ(expressions.key_latch[0x41], 1);
}

TEST_F(RunState, ResetWithoutAFrameBuffer) {
    // With the frame buffer gone the reset has nothing to clear there, but it must still reach the
    // variables.
    video_shutdown();
    EXPECT_EQ(frame_buffer, nullptr);
    expressions.variables[0] = 1;
    reset_run_state();
    EXPECT_EQ(variable(0), 0);
}

TEST_F(RunState, StepStaysInsideTheArea) {
    struct Case {
        const char* name;
        std::vector<std::pair<CodePosition, uint32_t>> words;
        CodePosition start;
        bool stops;
    };
    const uint32_t LAST = WORD_CODE_WORDS - 1;
    // Each case puts a pointer, link or operand at or beyond the edge of the area. Links such as
    // 0xFFFFFFFF also try the address sums: in 32-bit arithmetic, adding 2 wraps round to 1. In
    // the ]< case the operands 0 and 1 make the condition true, so the bad link is really taken.
    const Case cases[] = {
        {"pointer outside", {}, WORD_CODE_WORDS, true},
        {"pointer far outside", {}, 0xFFFFFFF0u, true},
        // An instruction in the last word reads its operands as 0.
        {"operands past the end", {{LAST, OP_SET}}, LAST, true},
        {"[l links outside", {{0, OP_LOOP_COUNTED}, {1, 0xFFFFFFFF}, {2, 5}}, 0, false},
        {"[ links to the last word",
         {{0, OP_LOOP_PLAIN}, {1, LAST}, {LAST, OP_LOOP_END}},
         0,
         false},
        {"] in the last words", {{LAST - 1, OP_LOOP_END}, {LAST, 0xFFFFFFF0u}}, LAST - 1, false},
        {"]< jumps outside",
         {{0, OP_LOOP_END_FIRST + 3}, {1, 0xFFFFFFFE}, {2, 0}, {3, 1}},
         0,
         false},
        {"else chain through the end", {{LAST, OP_ELSE}, {0, OP_ELSE}, {2, LAST}}, 0, false},
        {"else cycle", {{0, OP_ELSE}, {2, 0}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_run_state();
        word_code.fill(0xC9);  // an assignment code that does nothing
        for (auto [p, w] : c.words) word_code[p] = w;
        word_code[0x7FF0] = OP_END;
        // Copied after all the words of the case are in place, so later differences come from the
        // steps alone.
        WordCode before = word_code;
        interpreter.code_pointer = c.start;
        interpreter_step();
        run_steps(3);
        // A case not marked as stopping may still have run off the end of the area, which also
        // stops the script.
        EXPECT_EQ(interpreter.stopped, c.stops || interpreter.code_pointer >= WORD_CODE_WORDS);
        // The else cases lead back to themselves and would never end, so the run is cut off after
        // 1000 steps. A waiting instruction ends it too, since it would only repeat.
        for (int i = 0; i < 1000 && !interpreter.stopped; ++i) {
            interpreter_step();
            if (interpreter.repeat_instruction) break;
        }
        // Only a counter word may change, and only inside the area.
        int changed = 0;
        for (uint32_t i = 0; i < WORD_CODE_WORDS; ++i) changed += before[i] != word_code[i];
        EXPECT_LE(changed, 1);
    }
}

TEST_F(RunState, CounterWordsAreWrittenWhereTheyBelong) {
    // [l 5 links to a ] two words before the end: the count lands in the last
    // word. A ] in the last two words writes its counter nowhere.
    const uint32_t LAST = WORD_CODE_WORDS - 1;
    word_code[0] = OP_LOOP_COUNTED;
    // The counter sits two words after the ] it belongs to: LAST - 2 plus 2 is LAST.
    word_code[1] = LAST - 2;
    word_code[2] = 5;
    interpreter_step();
    EXPECT_EQ(word_code[LAST], 5u);
    fresh_run_state();
    word_code.fill(0);
    // Here the link is in the last word and the counter would be one word past the area.
    word_code[LAST - 1] = OP_LOOP_END;
    word_code[LAST] = 0;
    interpreter.code_pointer = LAST - 1;
    expressions.variables[0] = 0;
    interpreter_step();  // counter read as 0: back to the head at link 0
    EXPECT_EQ(interpreter.code_pointer, 0u);
}

}  // namespace
