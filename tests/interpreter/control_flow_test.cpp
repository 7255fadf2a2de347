// Loops, blocks and else chains, jumps, calls, returns and the end of a script.
#include <gtest/gtest.h>

#include "interpreter/word_asm.h"

namespace {

// Each test assembles a small script, runs it for a bounded number of steps and judges it by the
// variables it leaves. Tests with several cases call fresh_run_state and build a new WordAsm for
// each, so that no code, labels or variables carry over.
class ControlFlow : public ::testing::Test {
protected:
    void SetUp() override { fresh_run_state(); }
    WordAsm a;
};

constexpr uint32_t ADD = OP_ASSIGN_FIRST + 1;  // +@
constexpr uint32_t SET = OP_ASSIGN_FIRST;      // =@

// [l n, body (+@0,1), ], then =@1,99 and the end.
void counted_loop(WordAsm& a, int32_t n) {
    // Head and end need each other's position, and the end's is known only once it is emitted, so
    // both links are filled in afterwards. The 0 operand of the loop end is room for the counter,
    // which the head fills at run time.
    CodePosition head = a.op(OP_LOOP_COUNTED, {n});
    a.op(ADD, {0, 1});
    CodePosition end = a.op(OP_LOOP_END, {0});
    a.link(head, end);
    a.link(end, head);
    a.op(SET, {1, 99});
    a.end();
}

TEST_F(ControlFlow, CountedLoopRunsBodyNTimesAndZeroRepeatsForever) {
    struct Case {
        int32_t count;
        int32_t passes;
        bool ends;
    };
    // The pass count of -1 is a filler, since an endless loop is checked by a lower bound. Even at
    // three steps a pass, 3000 steps give about 1000 passes, well above 500.
    for (Case c : {Case{1, 1, true}, Case{3, 3, true}, Case{0, -1, false}}) {
        SCOPED_TRACE(c.count);
        fresh_run_state();
        WordAsm w;
        counted_loop(w, c.count);
        run_steps(3000);
        EXPECT_EQ(interpreter.stopped, c.ends);
        if (c.ends) {
            EXPECT_EQ(variable(0), c.passes);
            EXPECT_EQ(variable(1), 99);
        } else {
            EXPECT_GT(variable(0), 500);
            EXPECT_EQ(variable(1), 0);
        }
    }
}

TEST_F(ControlFlow, CountedLoopRunsAgainAfterLeaving) {
    // The counter word is rewritten in place; entering the loop again through
    // [l stores a fresh count.
    CodePosition top = a.pos();
    CodePosition head = a.op(OP_LOOP_COUNTED, {2});
    a.op(ADD, {0, 1});
    CodePosition end = a.op(OP_LOOP_END, {0});
    a.link(head, end);
    a.link(end, head);
    a.op(ADD, {1, 1});
    // Variable 1 is 1 and then 2 at the first two tests, so the jump is taken twice and the loop
    // is entered three times: 3 * 2 = 6 passes. A counter left used up from the first round would
    // change that total.
    a.op(OP_JMP_FIRST + 3, {var(1), 3, 5});  // jmp< @1,3,5
    a.end();
    // The label is entered in the table by hand and points at the [l word itself, so the jump goes
    // through the head and not straight into the body.
    label_table.entries[0] = Label{5, top};
    label_table.count = 1;
    run_steps(1000);
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_EQ(variable(0), 6);
    EXPECT_EQ(variable(1), 3);
}

TEST_F(ControlFlow, ConditionalHeadTestsBeforeEachPass) {
    for (int32_t start : {0, 2, 5, 9}) {
        SCOPED_TRACE(start);
        fresh_run_state();
        WordAsm w;
        w.op(SET, {0, start});
        CodePosition head = w.op(OP_LOOP_FIRST + 3, {var(0), 5});  // [< @0,5
        w.op(ADD, {0, 1});
        w.op(ADD, {1, 1});
        CodePosition end = w.op(OP_LOOP_END, {0});
        w.link(head, end);
        w.link(end, head);
        w.end();
        run_steps(1000);
        EXPECT_TRUE(interpreter.stopped);
        // Variable 1 counts passes, as variable 0 starts at a different value each time. From 2
        // the body runs for 2, 3 and 4, which is 5 - 2 = 3 passes; from 5 or 9 the first test
        // fails and the body is skipped.
        EXPECT_EQ(variable(1), start < 5 ? 5 - start : 0);
    }
}

TEST_F(ControlFlow, ConditionalEndTestsAfterEachPass) {
    struct Case {
        uint32_t end_opcode;
        int32_t limit;
        int32_t passes;
    };
    // ]< @0,4 repeats while the condition holds; ]= @0,99 fails at once and
    // leaves after one pass.
    for (Case c : {Case{OP_LOOP_END_FIRST + 3, 4, 4}, Case{OP_LOOP_END_FIRST, 99, 1},
                   Case{OP_LOOP_END_FIRST + 1, 3, 3}}) {
        SCOPED_TRACE(c.end_opcode);
        fresh_run_state();
        WordAsm w;
        CodePosition head = w.op(OP_LOOP_PLAIN);
        w.op(ADD, {0, 1});
        CodePosition end = w.op(c.end_opcode, {var(0), c.limit});
        w.link(head, end);
        w.link(end, head);
        w.end();
        run_steps(1000);
        EXPECT_TRUE(interpreter.stopped);
        EXPECT_EQ(variable(0), c.passes);
    }
}

TEST_F(ControlFlow, PlainLoopRepeatsForeverAndResetsItsCounter) {
    CodePosition head = a.op(OP_LOOP_PLAIN);
    a.op(ADD, {0, 1});
    CodePosition end = a.op(OP_LOOP_END, {0});
    a.link(head, end);
    a.link(end, head);
    a.end();
    // The loop end is laid out as opcode, link, counter, hence end + 2. The write must follow the
    // assembling, which put 0 there.
    word_code[end + 2] = 7;  // a stale counter is cleared by the head
    run_steps(5000);
    EXPECT_FALSE(interpreter.stopped);
    EXPECT_GT(variable(0), 1000);
    EXPECT_EQ(word_code[end + 2], 0u);
}

// {=a b} body1 else { body2 } : which bodies run.
TEST_F(ControlFlow, BlockAndElseRunExactlyOneBranch) {
    struct Case {
        int32_t x, y;
        int32_t first, second;
    };
    for (Case c : {Case{1, 2, 0, 1}, Case{1, 1, 1, 0}}) {
        SCOPED_TRACE(c.y);
        fresh_run_state();
        WordAsm w;
        CodePosition head = w.op(OP_BLOCK_FIRST, {c.x, c.y});
        w.op(SET, {10, 1});
        CodePosition els = w.op(OP_ELSE);
        CodePosition head2 = w.op(OP_BLOCK_PLAIN);
        w.op(SET, {11, 1});
        CodePosition close = w.op(OP_BLOCK_END);
        w.op(SET, {12, 1});
        w.end();
        // The first head is linked to the else and not to the final close, so a failed condition
        // leads into the second body. The else word itself gets no link.
        w.link(head, els);
        w.link(head2, close);
        run_steps(100);
        EXPECT_EQ(variable(10), c.first);
        EXPECT_EQ(variable(11), c.second);
        EXPECT_EQ(variable(12), 1);
    }
}

TEST_F(ControlFlow, ElseChainOfThreeBlocks) {
    // {= @0,0 A else {= @0,1 B else { C }
    for (int32_t v : {0, 1, 2}) {
        SCOPED_TRACE(v);
        fresh_run_state();
        WordAsm w;
        w.op(SET, {0, v});
        CodePosition h1 = w.op(OP_BLOCK_FIRST, {var(0), 0});
        w.op(SET, {10, 1});
        CodePosition e1 = w.op(OP_ELSE);
        CodePosition h2 = w.op(OP_BLOCK_FIRST, {var(0), 1});
        w.op(SET, {11, 1});
        CodePosition e2 = w.op(OP_ELSE);
        CodePosition h3 = w.op(OP_BLOCK_PLAIN);
        w.op(SET, {12, 1});
        CodePosition close = w.op(OP_BLOCK_END);
        // Adding instead of setting shows that each path through the chain meets the code behind
        // it exactly once; a second visit would leave 2.
        w.op(ADD, {13, 1});
        w.end();
        w.link(h1, e1);
        w.link(h2, e2);
        w.link(h3, close);
        run_steps(100);
        EXPECT_EQ(variable(10), v == 0);
        EXPECT_EQ(variable(11), v == 1);
        EXPECT_EQ(variable(12), v == 2);
        EXPECT_EQ(variable(13), 1);
    }
}

TEST_F(ControlFlow, ConditionalJumpsAndCallsByConditionCode) {
    // Condition codes 0..5 on (a, b); the jump skips =@5,1 when it fires.
    struct Case {
        uint32_t code;
        int32_t x, y;
        bool fires;
    };
    // Codes 0 to 5 test =, not equal, <=, <, >= and >. The pairs sit at the boundary of each
    // condition, and those with -1 show that the comparison is signed: taken as unsigned, -1 would
    // be the largest value and code 3 would not fire on (-1, 0).
    const Case cases[] = {
        {0, 3, 3, true}, {0, 3, 4, false},  {1, 3, 4, true},  {1, 4, 4, false},
        {2, 4, 4, true}, {2, 5, 4, false},  {3, -1, 0, true}, {3, 0, 0, false},
        {4, 0, 0, true}, {4, -1, 0, false}, {5, 1, -1, true}, {5, 1, 1, false},
    };
    for (uint32_t family : {OP_JMP_FIRST, OP_CALL_FIRST}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << family << " code " << c.code);
            fresh_run_state();
            WordAsm w;
            w.op(family + c.code, {c.x, c.y, 7});
            w.op(SET, {5, 1});
            w.label(7);
            w.end();
            run_steps(100);
            EXPECT_EQ(variable(5), c.fires ? 0 : 1);
            // Label 7 leads straight to the end without a ret, so a call that fired leaves its one
            // entry on the stack, while a jump leaves none.
            EXPECT_EQ(interpreter.call_index, family == OP_CALL_FIRST && c.fires ? 1u : 0u);
            EXPECT_TRUE(headless.messages.empty());
        }
    }
}

TEST_F(ControlFlow, FirstOfTwoEqualLabelsWins) {
    // Both labels have code behind them that ends the script, so the value of variable 0 tells
    // which one was reached: 1 for the first, 2 for the second.
    a.op(OP_JMP, {4});
    a.label(4);
    a.op(SET, {0, 1});
    a.end();
    a.label(4);
    a.op(SET, {0, 2});
    a.end();
    run_steps(100);
    EXPECT_EQ(variable(0), 1);
}

TEST_F(ControlFlow, MissingLabelIsFatal) {
    for (uint32_t opcode : {OP_JMP, OP_CALL}) {
        fresh_run_state();
        WordAsm w;
        w.op(opcode, {99});
        w.op(SET, {0, 1});
        w.end();
        run_steps(100);
        // The script halts on the failing instruction, so the assignment after it doesn't run. The
        // message says that label number 99 does not exist, under a caption meaning fatal error.
        EXPECT_TRUE(interpreter.stopped);
        EXPECT_TRUE(interpreter.repeat_instruction);
        EXPECT_EQ(variable(0), 0);
        ASSERT_EQ(headless.messages.size(), 1u);
        EXPECT_EQ(headless.messages[0].caption, "致命的エラー");
        EXPECT_EQ(headless.messages[0].text, "99番のラベルは存在しません.\n");
    }
}

TEST_F(ControlFlow, SixtyFiveNestedCallsKeepTheLatestSixtyFour) {
    // main: call 1; =@2,7; end
    // 1: +@0,1; call< @0,65,1; +@1,1; jmp= @1,66,9; ret
    // 65 calls, so the 65th return finds slot 0 overwritten by the last call
    // and comes back into the subroutine instead of main.
    // 9: end
    a.op(OP_CALL, {1});
    a.op(SET, {2, 7});
    a.end();
    a.label(1);
    a.op(ADD, {0, 1});
    a.op(OP_CALL_FIRST + 3, {var(0), 65, 1});
    CodePosition after_inner = a.pos();
    a.op(ADD, {1, 1});
    // Variable 1 is 1 before the first ret, and every return adds one, so it reaches 66 after the
    // 65th. That return should have gone to main; this jump is what gets the script out of the
    // subroutine once it has come back here instead.
    a.op(OP_JMP_FIRST, {var(1), 66, 9});
    a.op(OP_RET);
    a.label(9);
    a.end();
    run_steps(10000);
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_TRUE(headless.messages.empty());
    EXPECT_EQ(variable(0), 65);
    EXPECT_EQ(variable(1), 66);
    EXPECT_EQ(variable(2), 0);  // main's return position was overwritten
    EXPECT_EQ(interpreter.call_stack[0], after_inner);
}

TEST_F(ControlFlow, DelretLeavesASubroutineByJump) {
    // main: call 1; =@3,3; end
    // 1: call 2; =@4,4; ret
    // 2: delret 1; jmp 3
    // 3: ret      (back to main)
    a.op(OP_CALL, {1});
    a.op(SET, {3, 3});
    a.end();
    a.label(1);
    a.op(OP_CALL, {2});
    a.op(SET, {4, 4});
    a.op(OP_RET);
    a.label(2);
    // Two return positions are stacked here. Dropping the newer one makes the ret at label 3 use
    // main's, so the assignment after call 2 is passed over.
    a.op(OP_DELRET, {1});
    a.op(OP_JMP, {3});
    a.label(3);
    a.op(OP_RET);
    run_steps(100);
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_EQ(variable(3), 3);
    EXPECT_EQ(variable(4), 0);
    EXPECT_EQ(interpreter.call_index, 0u);
}

TEST_F(ControlFlow, DelretWrapsModulo64) {
    a.op(OP_DELRET, {3});
    a.op(OP_DELRET, {-70});
    a.end();
    // No call is needed, as delret just moves the index. Taking 3 from 1 gives -2, which wraps to
    // 62; a negative count moves it up, and 62 + 70 = 132 wraps to 4.
    interpreter.call_index = 1;
    interpreter_step();
    EXPECT_EQ(interpreter.call_index, 62u);
    interpreter_step();
    EXPECT_EQ(interpreter.call_index, (62u + 70u) % 64u);
}

TEST_F(ControlFlow, ReturnWithoutCallEndsTheScript) {
    struct Case {
        bool after_loads;
        int loop;
    };
    // A slot filled before reset_run_state does not count either.
    for (Case c : {Case{false, 0}, Case{true, 0}, Case{false, 1}}) {
        fresh_run_state();
        WordAsm w;
        w.op(ADD, {0, 1});
        w.op(OP_RET);
        w.op(SET, {1, 1});
        w.end();
        if (c.after_loads) {
            // Every slot is made to look used, with position 3, which is the ret itself.
            // reset_run_state must make the slots count as unwritten again, or the ret would take
            // a stale position instead of ending the script.
            interpreter.call_slot_written.fill(true);
            interpreter.call_stack.fill(3);
            reset_run_state();
        }
        settings.LOOP = c.loop;
        // With LOOP set, the steps go add, ret, add, ret, add. The odd number stops the run just
        // after an add, so variable 0 is 1; after an even number it would have just been cleared.
        run_steps(c.loop ? 5 : 100);
        EXPECT_EQ(variable(1), 0);
        EXPECT_TRUE(headless.messages.empty());
        if (c.loop) {
            // Restarted like the end statement: variables cleared, running.
            EXPECT_FALSE(interpreter.stopped);
            EXPECT_EQ(variable(0), 1);
        } else {
            EXPECT_TRUE(interpreter.stopped);
        }
    }
}

TEST_F(ControlFlow, ConditionalReturnOnlyWhenTheConditionHolds) {
    // main: call 1; end.   1: ret! @0,0; =@0,5; ret= @0,5; =@1,1; ret
    a.op(OP_CALL, {1});
    a.op(ADD, {2, 1});
    a.end();
    a.label(1);
    // Variable 0 is still 0, so "not equal to 0" fails and the subroutine goes on. After it is set
    // to 5 the second return fires, and main adds 1 to variable 2.
    a.op(OP_RET_FIRST + 1, {var(0), 0});
    a.op(SET, {0, 5});
    a.op(OP_RET_FIRST, {var(0), 5});
    a.op(SET, {1, 1});
    a.op(OP_RET);
    run_steps(100);
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_EQ(variable(0), 5);
    EXPECT_EQ(variable(1), 0);
    EXPECT_EQ(variable(2), 1);
}

TEST_F(ControlFlow, EndWithLoopRestartsWithClearedState) {
    settings.LOOP = 1;
    a.op(ADD, {0, 1});
    a.op(OP_PSET, {0, 0, 5});
    a.op(OP_T, {6});
    a.end();
    // The pixel and the view width are changed from outside the script, so finding them back at 0
    // and 320 shows that the restart itself resets them. Variable 0 would be 2 if it had not been
    // cleared as well.
    frame_buffer[100] = 9;
    video.views[0].width = 1;
    run_steps(200);  // t 6 waits 100 ms; then the end restarts the script
    EXPECT_FALSE(interpreter.stopped);
    EXPECT_EQ(variable(0), 1);
    EXPECT_EQ(frame_buffer[100], 0);
    EXPECT_EQ(video.views[0].width, 320);
    EXPECT_EQ(interpreter.timer.timer_base, 100u);
    EXPECT_TRUE(interpreter.repeat_instruction);  // waiting in t again
    // The add takes 3 words, pset 4 and t 2, so 9 is the position just behind t. While t waits,
    // the pointer is already past it and repeat_instruction marks it as unfinished.
    EXPECT_EQ(interpreter.code_pointer, 9u);
}

TEST_F(ControlFlow, EndWithoutLoopStops) {
    a.op(ADD, {0, 1});
    a.end();
    a.op(ADD, {0, 1});
    // The end statement counts as a step of its own, so the add and the end make 2, and the add
    // behind them is not reached.
    EXPECT_EQ(run_steps(100), 2u);
    EXPECT_TRUE(interpreter.stopped);
    EXPECT_EQ(variable(0), 1);
    EXPECT_TRUE(headless.messages.empty());
}

TEST_F(ControlFlow, UnknownOpcodesDoNothing) {
    for (uint32_t opcode : {0x0Fu, 0x17u, 0x1Au, 0x27u, 0x37u, 0x50u, 0x74u, 0x90u, 0xC9u, 0xFEu}) {
        SCOPED_TRACE(opcode);
        fresh_run_state();
        WordAsm w;
        CodePosition p = w.op(opcode);
        w.op(SET, {0, 1});
        w.end();
        interpreter_step();
        // Opcodes below LINKED_OPCODE_LIMIT are followed by a link word, so an unknown one there
        // must be passed over by two words, others by one. A wrong step would take the link for an
        // opcode or skip into the next statement.
        EXPECT_EQ(interpreter.code_pointer, p + 1 + (opcode < LINKED_OPCODE_LIMIT ? 1 : 0));
        EXPECT_FALSE(interpreter.stopped);
        run_steps(10);
        EXPECT_EQ(variable(0), 1);
    }
}

TEST_F(ControlFlow, StoppedStepDoesNothing) {
    a.op(SET, {0, 1});
    a.end();
    // The flag is set before the first step, so a pointer still at 0 shows that nothing was even
    // fetched.
    interpreter.stopped = true;
    interpreter_step();
    EXPECT_EQ(interpreter.code_pointer, 0u);
    EXPECT_EQ(variable(0), 0);
}

}  // namespace
