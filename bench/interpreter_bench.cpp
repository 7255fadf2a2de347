// Interpreter steps per second on an arithmetic loop and on a script heavy in
// blocks, calls and jumps, each beside plain C++ doing the same work.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "compiler/word_code.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "platform/headless/headless.h"
#include "shell/engine_reset.h"
#include "video/video.h"

namespace {

// Index of the next free word in word_code. Both script builders set it back to 0 and read it
// between emits to note positions that are needed later.
uint32_t at = 0;
void emit(uint32_t w) {
    word_code[at++] = w;
}

// The benchmarks share one process and the engine's globals, and the library may call one several
// times while it settles the iteration count, so each call resets first and then writes its script
// again.
void start() {
    platform_use(&HEADLESS_PLATFORM);
    headless_reset();
    engine_reset();
    video_init();
    video_select(MODE_MEMORY);
    reset_run_state();
    interpreter.stopped = false;
}

// [ ; +@0,1 ; *@1,3 ; ^@1,@0 ; +@2,@1*5+1 ; ]   (5 steps per pass)
void arithmetic_loop() {
    word_code.fill(0);
    label_table = LabelTable{};
    at = 0;
    uint32_t head = at;
    // The 0 holds a place for the position of the loop's end, known only once the body is written;
    // here it becomes 16.
    emit(OP_LOOP_PLAIN), emit(0);
    emit(OP_ASSIGN_FIRST + 1), emit(0), emit(1);
    emit(OP_ASSIGN_FIRST + 3), emit(1), emit(3);
    // Bits from 8 up tell which operands are variables: 2u marks the second, so the last word is
    // @0 and not the number 0. The target needs no mark.
    emit((OP_ASSIGN_FIRST + 8) | (2u << 8)), emit(1), emit(0);
    // A scaled and offset variable takes two more words, the factor 5 and then the addend 1.
    emit((OP_ASSIGN_FIRST + 1) | (2u << 8)), emit(2), emit(1 | VAR_SCALED | VAR_OFFSET), emit(5),
        emit(1);
    uint32_t end = at;
    emit(OP_LOOP_END), emit(head), emit(0);
    word_code[head + 1] = end;
}

void BM_StepArithmeticLoop(benchmark::State& state) {
    start();
    arithmetic_loop();
    // One iteration is one step, not one pass, so the item rate is steps per second.
    for (auto _ : state) interpreter_step();
    benchmark::DoNotOptimize(expressions.variables[2]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepArithmeticLoop);

// The same five statements as one pass of plain C++, counted as five steps.
void BM_PlainLoopArithmetic(benchmark::State& state) {
    uint32_t v0 = 0, v1 = 0, v2 = 0;
    for (auto _ : state) {
        v0 += 1;
        v1 *= 3;
        v1 ^= v0;
        v2 += v1 * 5 + 1;
        // v2 is computed from v1 and v1 from v0, so keeping v2 keeps the whole chain.
        benchmark::DoNotOptimize(v2);
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_PlainLoopArithmetic);

// main: [ ; call 1 ; {< @0,5 ; +@1,1 ; else { ; +@2,1 ; } ; jmp! @0,3,2 ; +@3,1 ; #2 ; ]
// 1:    +@0,1 ; %@0,10 ; ret
void control_flow_script() {
    word_code.fill(0);
    label_table = LabelTable{};
    at = 0;
    uint32_t head = at;
    emit(OP_LOOP_PLAIN), emit(0);
    emit(OP_CALL), emit(1);
    uint32_t block = at;
    emit((OP_BLOCK_FIRST + 3) | (1u << 8)), emit(0), emit(0), emit(5);
    emit(OP_ASSIGN_FIRST + 1), emit(1), emit(1);
    uint32_t els = at;
    emit(OP_ELSE);
    uint32_t block2 = at;
    emit(OP_BLOCK_PLAIN), emit(0);
    emit(OP_ASSIGN_FIRST + 1), emit(2), emit(1);
    uint32_t close = at;
    emit(OP_BLOCK_END);
    emit((OP_JMP_FIRST + 1) | (1u << 8)), emit(0), emit(3), emit(2);
    emit(OP_ASSIGN_FIRST + 1), emit(3), emit(1);
    // Label 2 lies on the loop's end, so the jump, taken when @0 is not 3, skips only the addition
    // to @3.
    label_table.entries[0] = Label{2, at};
    uint32_t end = at;
    emit(OP_LOOP_END), emit(head), emit(0);
    // The subroutine lies past the loop's end, so the loop body enters it only through the call.
    label_table.entries[1] = Label{1, at};
    label_table.count = 2;
    emit(OP_ASSIGN_FIRST + 1), emit(0), emit(1);
    emit(OP_ASSIGN_FIRST + 5), emit(0), emit(10);
    emit(OP_RET);
    word_code[head + 1] = end;
    // The first block gets the position of the else (11), the else's own block that of its close
    // (17).
    word_code[block + 1] = els;
    word_code[block2 + 1] = close;
}

void BM_StepControlFlow(benchmark::State& state) {
    start();
    control_flow_script();
    for (auto _ : state) interpreter_step();
    benchmark::DoNotOptimize(expressions.variables[3]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepControlFlow);

// The same control flow in plain C++; one pass is 11 or 12 steps.
[[gnu::noinline]] void plain_subroutine(uint32_t& v0) {
    v0 += 1;
    v0 %= 10;
}

void BM_PlainControlFlow(benchmark::State& state) {
    uint32_t v0 = 0, v1 = 0, v2 = 0, v3 = 0;
    int64_t statements = 0;
    for (auto _ : state) {
        // Kept out of line so that it costs a real call, as in the script.
        plain_subroutine(v0);
        if (static_cast<int32_t>(v0) < 5) {
            v1 += 1;
        } else {
            v2 += 1;
        }
        // v0 runs through 0 to 9, so ten passes count 10 * 11 + 1 = 111 statements.
        statements += 11;
        if (v0 == 3) {
            v3 += 1;
            ++statements;
        }
        benchmark::DoNotOptimize(v1);
        benchmark::DoNotOptimize(v2);
        benchmark::DoNotOptimize(v3);
    }
    state.SetItemsProcessed(statements);
}
BENCHMARK(BM_PlainControlFlow);

}  // namespace
