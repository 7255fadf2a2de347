// Expressions and variables: the variable store, operand evaluation,
// comparisons, key reading, assignments and the random generator.
#pragma once

#include <array>
#include <cstdint>

#include "compiler/word_code.h"

using VariableStore = std::array<int32_t, VARIABLE_COUNT>;
using KeyLatch = std::array<uint8_t, 256>;

struct ExpressionState {
    VariableStore variables{};
    KeyLatch key_latch{};
    int joystick_active = 0;
    uint32_t random_state = 0;
};

extern ExpressionState expressions;

// Reads one expression at code_pointer, advances past it, returns its value.
int32_t evaluate_operand();
int compare_values(uint32_t code, int32_t a, int32_t b);
int read_key();
int any_input_down();
// Reads the joystick into the key latches and joystick_active; a set Escape
// latch posts END_SCRIPT_MESSAGE to the main window.
void poll_joystick();
void assign_variable(uint32_t code, int32_t v, int32_t x);
// set@ v n x1 .. x8 from the decoded operands of the current instruction.
void set_variables();
uint32_t random(uint32_t n);

// Variable access that ignores numbers outside 0..1023 (reads give 0).
int32_t read_variable(int32_t n);
void write_variable(int32_t n, int32_t value);
