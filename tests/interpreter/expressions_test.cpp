// Expression heads and modifiers, assignments, set@, keys and the random
// generator, each through a step of =@ or a direct call.
#include <gtest/gtest.h>

#include <climits>

#include "interpreter/word_asm.h"

namespace {

// Checks how operand expressions are evaluated and how assignments store their results. Most tests
// set engine state directly, then let value_of assemble one assignment to variable 100, run a
// single step and read the variable back; others call the evaluator's functions or build their own
// instructions. The engine state is global, so the fixture resets it before each test, and loops
// that need a clean start reset it again. Values are 32-bit and wrap, and variable numbers outside
// 0 to 1023 read as 0 and ignore writes.
constexpr uint32_t SET = OP_ASSIGN_FIRST;

class Expressions : public ::testing::Test {
protected:
    void SetUp() override { fresh_run_state(); }

    // Runs =@ 100,<expression> once and returns variable 100.
    int32_t value_of(std::vector<uint32_t> words) {
        // Constructing WordAsm clears the word-code, so the instruction starts at word 0. Nothing
        // else is reset: variables, held keys and the random state carry over from one value_of
        // call to the next.
        WordAsm w;
        w.op(SET, {100, expr(std::move(words))});
        CodePosition end = w.end();
        interpreter.code_pointer = 0;
        interpreter_step();
        // end is the position of the end instruction, right behind the expression. Stopping short
        // of it or beyond it means the evaluator read the wrong number of words, even if the value
        // came out right.
        EXPECT_EQ(interpreter.code_pointer, end) << "expression words not all consumed";
        return variable(100);
    }
};

TEST_F(Expressions, VariableFormsAndModifiers) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        int32_t expected;
    };
    expressions.variables[5] = 4;
    expressions.variables[2] = 7;
    expressions.variables[7] = 9;
    expressions.variables[3] = 5000;  // not a variable number
    expressions.variables[4] = -1;
    expressions.variables[6] = INT_MAX;
    // The head word joins the variable number with flag bits; a scale word, if flagged, comes
    // before the offset word. So @5*3+2 is 4*3+2 = 14, and @@2*2+1 reads variable 2 (7), then
    // variable 7 (9), giving 19. A bad indirect number reads as 0 but the offset still applies,
    // hence 6 for @@4.
    const Case cases[] = {
        {"@5", {5}, 4},
        {"@5*3+2", {5 | VAR_SCALED | VAR_OFFSET, 3, 2}, 14},
        {"@5*3", {5 | VAR_SCALED, 3}, 12},
        {"@0-1", {0 | VAR_OFFSET, 0xFFFFFFFF}, -1},
        {"@@2", {2 | VAR_INDIRECT}, 9},
        {"@@2*2+1", {2 | VAR_INDIRECT | VAR_SCALED | VAR_OFFSET, 2, 1}, 19},
        {"@@3 out of range", {3 | VAR_INDIRECT}, 0},
        {"@@4 negative", {4 | VAR_INDIRECT | VAR_OFFSET, 6}, 6},
        {"@6+1 wraps", {6 | VAR_OFFSET, 1}, INT_MIN},
        {"@6*2 wraps", {6 | VAR_SCALED, 2}, -2},
        {"unknown head", {0x2008}, 0},
        {"unknown high head", {0xFFFFFFFF}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(value_of(c.words), c.expected);
    }
}

TEST_F(Expressions, SystemValuesAndTimer) {
    loader.counters.next_picture = 12;
    loader.counters.next_sound = 3;
    loader.counters.next_palette = 5;
    // Numbers 0 to 2 read the loader's counters, 3 to 6 read 1, and anything beyond reads 0.
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, 12}, {1, 3}, {2, 5}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 0}, {0xFFFFFFFF, 0},
    };
    for (auto [n, expected] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(value_of({EXPR_SYSTEM_VALUE, n}), expected);
    }
    // 500 ms since the base at the default rate of 6000 is 500*6000/100000 = 30.
    headless.clock_ms = 1000;
    interpreter.timer.timer_base = 500;
    EXPECT_EQ(value_of({EXPR_TIMER}), 30);
}

TEST_F(Expressions, ElapsedTimeWrapsInThirtyTwoBits) {
    struct Case {
        uint32_t clock, base;
        int32_t rate;
        uint32_t expected;
    };
    // The expected values are (clock - base) * rate, cut to 32 bits, divided by 100000 and rounded
    // down. 1016 ms gives 60.96 and so 60. 715828*6000 is 4294968000, 704 above 2^32, so the time
    // falls back to 0. A clock before the base, or a negative rate, wraps to a huge product
    // instead of a negative time.
    const Case cases[] = {
        {1000, 0, 6000, 60},      {2000, 0, 3000, 60},  {1016, 0, 6000, 60}, {1017, 0, 6000, 61},
        {715827, 0, 6000, 42949}, {715828, 0, 6000, 0},  // the product wrapped
        {0, 1, 6000, 42949},                             // clock before the base
        {10, 0, -6000, 42949},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        headless.clock_ms = c.clock;
        interpreter.timer = ScriptTimer{c.base, c.rate};
        EXPECT_EQ(elapsed_script_time(), c.expected);
    }
}

TEST_F(Expressions, RandomFollowsTheGenerator) {
    expressions.random_state = 0;
    // state 12345, then 3554416254, then 2802067423
    EXPECT_EQ(random(100), 0u);
    // The result is the top 16 bits of the new state times the limit, divided by 65536. A limit of
    // 65536 returns those bits unchanged; for the next state they are 42756, and 427560 / 65536
    // gives 6.
    EXPECT_EQ(random(65536), 3554416254u >> 16);
    EXPECT_EQ(random(10), ((2802067423u >> 16) * 10) >> 16);
    EXPECT_EQ(expressions.random_state, 2802067423u);
    expressions.random_state = 7;
    EXPECT_EQ(value_of({EXPR_RANDOM, 0}), 0);
    for (int i = 0; i < 200; ++i) EXPECT_LT(value_of({EXPR_RANDOM, 6}), 6);
}

TEST_F(Expressions, Comparisons) {
    struct Case {
        uint32_t code;
        int32_t a, b;
        int expected;
    };
    // Codes 0 to 5 are equal, not equal, <=, <, >= and >; higher codes give 0. INT_MIN < 0 holds
    // only in a signed comparison.
    const Case cases[] = {
        {0, 1, 1, 1},  {0, 1, 2, 0},       {1, 1, 2, 1}, {1, 2, 2, 0},          {2, -5, -5, 1},
        {2, 0, -1, 0}, {3, INT_MIN, 0, 1}, {3, 0, 0, 0}, {4, 0, 0, 1},          {4, -1, 0, 0},
        {5, 0, -1, 1}, {5, 0, 0, 0},       {6, 1, 1, 0}, {0xFFFFFFFF, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_values(c.code, c.a, c.b), c.expected) << c.code << " " << c.a;
    }
}

TEST_F(Expressions, AssignmentEdgeCases) {
    struct Case {
        uint32_t code;
        int32_t before, x, after;
    };
    // Division truncates toward zero and the remainder takes the sign of the left side: -7 and 2
    // give -3 and -1. INT_MIN with -1 has a quotient that does not fit in 32 bits, so both codes
    // leave the variable alone.
    const Case cases[] = {
        {0, 5, -3, -3},
        {1, INT_MAX, 1, INT_MIN},
        {2, INT_MIN, 1, INT_MAX},
        {3, 65536, 65536, 0},
        {3, -7, 3, -21},
        {4, -7, 2, -3},
        {5, -7, 2, -1},
        {5, 7, -2, 1},
        {4, 9, 0, 9},  // division by zero: unchanged
        {5, 9, 0, 9},
        {4, INT_MIN, -1, INT_MIN},
        {5, INT_MIN, -1, INT_MIN},
        {6, 0x0F0F, 0x00FF, 0x000F},
        {7, 0x0F00, 0x00F0, 0x0FF0},
        {8, -1, 0x0F, -16},
        {9, 5, 1, 5},  // codes above 8 do nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.before << " " << c.x);
        fresh_run_state();
        WordAsm w;
        w.op(OP_ASSIGN_FIRST + c.code, {8, c.x});
        w.end();
        // Set after fresh_run_state, which clears the variables.
        expressions.variables[8] = c.before;
        interpreter_step();
        EXPECT_EQ(variable(8), c.after);
    }
}

TEST_F(Expressions, AssignmentTargetThroughAVariableAndOutOfRange) {
    WordAsm w;
    w.op(SET, {var(1), 42});  // =@ @1,42 assigns to the variable @1 names
    w.op(SET, {1024, 1});     // outside the store: ignored
    w.op(OP_ASSIGN_FIRST + 1, {-1, 1});
    w.end();
    expressions.variables[1] = 9;
    run_steps(10);
    EXPECT_EQ(variable(9), 42);
    VariableStore expected{};
    expected[1] = 9;
    expected[9] = 42;
    // Comparing the whole store also catches a write that landed in the wrong variable.
    EXPECT_EQ(expressions.variables, expected);
}

TEST_F(Expressions, SetSeveralVariables) {
    struct Case {
        int32_t v, n;
        std::vector<std::pair<int, int32_t>> written;
    };
    // The instruction carries eight values, so a count of 9 still writes only variables 10 to 17.
    // Numbers outside the store are skipped without shifting the values: starting at -1, the first
    // value is lost and variable 0 gets the second.
    const Case cases[] = {
        {10, 3, {{10, 1}, {11, 2}, {12, 0}}},  // third value left out: 0
        {10, 9, {{10, 1}, {11, 2}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 8}}},
        {10, 0, {}},
        {10, -4, {}},
        {1022, 4, {{1022, 1}, {1023, 2}}},
        {-1, 3, {{0, 2}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " " << c.n);
        fresh_run_state();
        // Filling with -5 tells a variable that was written with 0 from one that was not touched.
        expressions.variables.fill(-5);
        WordAsm w;
        w.op(OP_SET, {c.v, c.n, 1, 2, 0, 0, 0, 0, 0, 8});
        w.end();
        interpreter_step();
        VariableStore expected;
        expected.fill(-5);
        for (auto [i, x] : c.written) expected[i] = x;
        EXPECT_EQ(expressions.variables, expected);
    }
}

TEST_F(Expressions, SetTakesExpressionOperandsFromItsFlagWord) {
    WordAsm w;
    expressions.variables[3] = 20;
    expressions.variables[4] = 77;
    w.op(OP_SET, {var(3), 2, var(4), expr({4 | VAR_OFFSET, 1})});
    w.end();
    interpreter_step();
    EXPECT_EQ(variable(20), 77);
    EXPECT_EQ(variable(21), 78);
    // With more than eight operands the expression flags go into a word of their own, so the
    // opcode word stays bare.
    EXPECT_EQ(word_code[0], OP_SET);
}

// Key symbols as words, ended by KEY_LIST_END.
std::vector<uint32_t> keys(const char* symbols) {
    std::vector<uint32_t> w{EXPR_KEY_TEST};
    for (const char* p = symbols; *p; ++p) w.push_back(static_cast<uint8_t>(*p));
    w.push_back(KEY_LIST_END);
    return w;
}

TEST_F(Expressions, KeyTestsByHeldKeysAndLoop) {
    struct Case {
        const char* symbols;
        std::vector<int> held;
        int loop;
        int32_t expected;
    };
    // Each symbol owns the next bit, lowest first, and F with its digit is one symbol. F0 stands
    // for code 0x70, so 0x79 answers F9. A digit accepts the main key and the pad key, and 2, 4, 6
    // and 8 also the arrows. Lower-case letters are single keys, while A means any input.
    const Case cases[] = {
        {"RS", {}, 0, 0},
        {"RS", {0x0D}, 0, 1},
        {"RS", {0x20}, 0, 2},
        {"RS", {0x01}, 0, 2},
        {"RS", {0x0D, 0x20}, 0, 3},
        {"2", {0x28}, 0, 1},
        {"2", {0x62}, 0, 1},
        {"2", {0x32}, 0, 1},
        {"2", {0x26}, 0, 0},
        {"4682", {0x25, 0x26}, 0, 0b0101},    // left and up arrows
        {"13579", {0x65, 0x39}, 0, 0b10100},  // pad 5, main 9
        {"az", {0x5A}, 0, 2},
        {"BT", {0x08, 0x09}, 0, 3},
        {"F0F9", {0x79}, 0, 2},
        {"A", {0x41}, 0, 1},
        {"A", {0x01}, 0, 1},
        {"A", {0x5B}, 0, 0},  // not one of the any-input keys
        {"A", {0xAF}, 0, 1},
        {"x?", {0x58}, 0, 1},  // unknown symbols read 0
        {"R", {}, 1, 1},       // with LOOP the special keys read as pressed
        {"RF3a", {}, 1, 3},
        {"a0", {}, 1, 0},
        {"a0", {0x41, 0x30}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbols);
        // The cases share one engine state, so keys held for the previous case must be released
        // first.
        headless.held.fill(false);
        for (int vk : c.held) headless.held[vk] = true;
        settings.LOOP = c.loop;
        EXPECT_EQ(value_of(keys(c.symbols)), c.expected);
    }
}

TEST_F(Expressions, KeyLatchesAndJoystickActive) {
    expressions.key_latch[0x0D] = 1;
    expressions.key_latch[0x34] = 1;
    expressions.key_latch[0x71] = 1;
    // R, 4 and F1 are latched and S is not: bits 0, 1 and 3. Latches do not count for A, which the
    // next check shows.
    EXPECT_EQ(value_of(keys("R4SF1")), 0b1011);
    EXPECT_EQ(value_of(keys("A")), 0);
    expressions.joystick_active = 1;
    EXPECT_EQ(value_of(keys("A")), 1);
}

TEST_F(Expressions, AnyInputCoversExactlyTheListedKeys) {
    int down = 0;
    // Each code is held alone, so the sum is the number of codes that count as input.
    for (int vk = 0; vk < 256; ++vk) {
        headless.held.fill(false);
        headless.held[vk] = true;
        down += any_input_down() ? 1 : 0;
    }
    EXPECT_EQ(down, 118 + 1);
}

TEST_F(Expressions, LongKeyListsAndListsRunningOffTheArea) {
    // 40 symbols: bits past 31 are dropped, the list is still consumed.
    std::string many(40, 'a');
    headless.held[0x41] = true;
    EXPECT_EQ(value_of(keys(many.c_str())), -1);
    // A key list with no end word at the end of the area stops there.
    word_code.fill('a');
    // The flag for operand 1 is set by hand, in the layout WordAsm uses.
    word_code[0] = SET | (2u << 8);
    word_code[1] = 100;
    word_code[2] = EXPR_KEY_TEST;
    interpreter.code_pointer = 0;
    interpreter_step();
    EXPECT_EQ(interpreter.code_pointer, WORD_CODE_WORDS);
    EXPECT_EQ(variable(100), -1);
    interpreter_step();
    EXPECT_TRUE(interpreter.stopped);
}

TEST_F(Expressions, ReadVariableAndWriteVariableIgnoreOtherNumbers) {
    write_variable(1023, 4);
    write_variable(1024, 5);
    write_variable(-1, 6);
    write_variable(INT_MIN, 7);
    EXPECT_EQ(read_variable(1023), 4);
    EXPECT_EQ(read_variable(1024), 0);
    EXPECT_EQ(read_variable(-1), 0);
    VariableStore expected{};
    expected[1023] = 4;
    EXPECT_EQ(expressions.variables, expected);
}

}  // namespace
