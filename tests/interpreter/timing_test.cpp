// The clock, waits and presents in virtual time: t, tc, count, disp, cdisp,
// and readpara.
#include <gtest/gtest.h>

#include "interpreter/word_asm.h"

namespace {

// Runs timed instructions against a virtual clock, so waits of seconds finish at once and end at
// exact milliseconds. Programs are assembled with WordAsm and run by single steps or by run_steps,
// then the clock, the number of presents and the interpreter's state are checked. A waiting
// instruction sets repeat_instruction and is run again on the next step until its time comes.
class Timing : public ::testing::Test {
protected:
    void SetUp() override { fresh_run_state(); }
    WordAsm a;
};

TEST_F(Timing, WaitsEndAtTheirClockTime) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int32_t>> program;  // opcode, operand
        uint32_t clock_ms;
        uint32_t presents;
    };
    // At the default rate 60 units make a second, and count 3000 halves that. Time 10 is reached
    // at 167 ms, because 167*6000/100000 is 10.02 while 166 ms gives 9.96. Times count from the
    // base, so a second t 30 passes at once unless tc restarts the clock.
    const Case cases[] = {
        {"t 60", {{OP_T, 60}}, 1000, 0},
        {"count 3000, t 60", {{OP_COUNT, 3000}, {OP_T, 60}}, 2000, 0},
        {"count 12000, t 60", {{OP_COUNT, 12000}, {OP_T, 60}}, 500, 0},
        {"t 0", {{OP_T, 0}}, 0, 0},
        {"disp", {{OP_DISP, 0}}, 0, 1},
        {"disp 6", {{OP_DISP, 6}}, 100, 1},
        {"t 30, tc, t 30", {{OP_T, 30}, {OP_TC, 0}, {OP_T, 30}}, 1000, 0},
        {"t 30, t 30", {{OP_T, 30}, {OP_T, 30}}, 500, 0},
        {"t 12, cdisp 10: late, dropped", {{OP_T, 12}, {OP_CDISP, 10}}, 200, 0},
        {"t 8, cdisp 10: waits", {{OP_T, 8}, {OP_CDISP, 10}}, 167, 1},
        {"cdisp: at once", {{OP_CDISP, 0}}, 0, 1},
        {"t 10, cdisp 10: on time", {{OP_T, 10}, {OP_CDISP, 10}}, 167, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_run_state();
        WordAsm w;
        for (auto [opcode, operand] : c.program) {
            // tc takes no operand, and an extra word would be run as the next instruction.
            if (max_operands_of_opcode(opcode) > 0) {
                w.op(opcode, {operand});
            } else {
                w.op(opcode);
            }
        }
        w.end();
        run_steps(100000);
        EXPECT_TRUE(interpreter.stopped);
        EXPECT_EQ(headless.clock_ms, c.clock_ms);
        EXPECT_EQ(video.presents, c.presents);
    }
}

TEST_F(Timing, CdispTurnsIntoDispWhileItWaits) {
    a.op(OP_CDISP, {5});
    a.end();
    interpreter_step();
    EXPECT_TRUE(interpreter.repeat_instruction);
    // If it remained cdisp, the late clock set below would drop the present.
    EXPECT_EQ(interpreter.current_opcode, OP_DISP);
    headless.clock_ms = 1000;  // far past 5: disp still presents
    interpreter_step();
    EXPECT_FALSE(interpreter.repeat_instruction);
    EXPECT_EQ(video.presents, 1u);
}

TEST_F(Timing, UnreachableTimesWaitForever) {
    // At rate 6000 the elapsed time never exceeds 42949, the 32-bit maximum divided by 100000. -1
    // compares as a huge unsigned number.
    for (int32_t t : {42950, -1}) {
        for (uint32_t opcode : {OP_T, OP_DISP, OP_CDISP}) {
            fresh_run_state();
            WordAsm w;
            w.op(opcode, {t});
            w.end();
            headless.clock_ms = 715000;
            run_steps(2000);  // past the wrap of the clock at 715,828 ms
            EXPECT_FALSE(interpreter.stopped);
            EXPECT_TRUE(interpreter.repeat_instruction);
            EXPECT_EQ(video.presents, 0u);
        }
    }
}

TEST_F(Timing, WaitingOperandIsNotEvaluatedAgain) {
    // t R65536 stays with its first random number; the generator moves once.
    a.op(OP_T, {expr({EXPR_RANDOM, 65536})});
    a.end();
    expressions.random_state = 1;
    // One step of the generator, from the state set above.
    uint32_t once = expressions.random_state * 0x41C64E6Du + 0x3039u;
    run_steps(50);
    EXPECT_EQ(expressions.random_state, once);
}

TEST_F(Timing, ReadparaCopiesTheParameter) {
    interpreter.para_value = 300;
    a.op(OP_READPARA, {3});
    // Variable 2000 is outside the store, so this write is ignored.
    a.op(OP_READPARA, {2000});
    a.end();
    run_steps(10);
    VariableStore expected{};
    expected[3] = 300;
    EXPECT_EQ(expressions.variables, expected);
}

TEST_F(Timing, CountSetsTheRateAndRestartsTheClock) {
    headless.clock_ms = 777;
    a.op(OP_COUNT, {3000});
    a.end();
    interpreter_step();
    EXPECT_EQ(interpreter.timer.timer_rate, 3000);
    EXPECT_EQ(interpreter.timer.timer_base, 777u);
}

}  // namespace
