// The interpreter: state, one step, stopping and the run-state reset.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "compiler/word_code.h"

constexpr int CALL_STACK_SLOTS = 64;
constexpr int MAX_OPERAND_COUNT = 10;

struct ScriptTimer {
    uint32_t timer_base = 0;    // tick count at the last restart
    int32_t timer_rate = 6000;  // ticks per second x 100
};

// What a stop leaves for the program around the interpreter to do once the
// current step or message is done (see `stop_script`).
struct StopRequest {
    bool fatal = false;     // a fatal script error: the window stays open
    bool handover = false;  // the script ended: open the next queued package
};

struct InterpreterState {
    CodePosition code_pointer = 0;
    bool stopped = true;
    bool repeat_instruction = false;
    uint32_t current_opcode = 0;
    uint32_t operand_flags = 0;
    std::array<int32_t, MAX_OPERAND_COUNT> operands{};
    CodePosition link = 0;
    std::array<CodePosition, CALL_STACK_SLOTS> call_stack{};
    // Which call_stack slots a call has written since the program started.
    std::array<bool, CALL_STACK_SLOTS> call_slot_written{};
    uint32_t call_index = 0;
    ScriptTimer timer;
    int32_t para_value = 0;
    StopRequest stop_request;
};

extern InterpreterState interpreter;

// Runs at most one instruction.
void interpreter_step();

// Stop codes and the flag that keeps sound and display as they are.
enum : int {
    STOP_FATAL = 1,
    STOP_WINDOW = 3,
    STOP_END = 8,
    STOP_KEEP_DEVICES = 0x100,
};
// Stops the interpreter. Sound and display are closed, or for STOP_END kept
// for the next package; what comes next (the next queued package, closing
// the window) is left in `interpreter.stop_request` for the shell, which
// acts on it as soon as the step or message that stopped the script is done.
void stop_script(int code);

// What a stop with no play queue and no window comes to: the devices kept
// for a hand-over are given back. Tools that run scripts without the shell
// call it after each step; the shell does its own (shell/play_queue.h).
void finish_stop();

void reset_run_state();

// A fatal script error: stop_script with STOP_FATAL, repeat_instruction set,
// then the message (UTF-8) under the caption "致命的エラー".
void fatal_script_error(const std::string& text);

// Elapsed script time in ticks.
uint32_t elapsed_script_time();
