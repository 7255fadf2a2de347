// Hand assembly of word-code for the interpreter tests, and a run loop that
// keeps virtual time as the headless tools do.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "compiler/keyword_table.h"
#include "compiler/word_code.h"
#include "config/settings.h"
#include "input/joystick.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "interpreter/run_steps.h"
#include "package/loader.h"
#include "picture/palette.h"
#include "platform/headless/headless.h"
#include "support/engine_fixture.h"
#include "video/video.h"

// One operand: a plain number, or the words of an expression.
struct Operand {
    Operand(int32_t value) : words{static_cast<uint32_t>(value)} {}
    Operand(bool, std::vector<uint32_t> w) : expression(true), words(std::move(w)) {}
    bool expression = false;
    std::vector<uint32_t> words;
};

// @n, optionally scaled and offset.
inline Operand var(uint32_t n) {
    return Operand(true, {n});
}
inline Operand expr(std::vector<uint32_t> w) {
    return Operand(true, std::move(w));
}

class WordAsm {
public:
    WordAsm() {
        word_code.fill(0);
        label_table = LabelTable{};
    }

    CodePosition pos() const { return at_; }

    // Emits an instruction with its link slot, flag word and every operand
    // up to the opcode's maximum count; returns the instruction's position.
    CodePosition op(uint32_t opcode, std::initializer_list<Operand> operands = {}) {
        CodePosition start = at_;
        int n = max_operands_of_opcode(opcode);
        uint32_t flags = 0;
        int i = 0;
        for (const Operand& o : operands) {
            if (o.expression) flags |= 1u << i;
            ++i;
        }
        emit(n > 8 ? opcode : opcode | (flags << 8));
        if (opcode < LINKED_OPCODE_LIMIT) emit(0);
        if (n > 8) emit(flags);
        i = 0;
        for (const Operand& o : operands) {
            for (uint32_t w : o.words) emit(w);
            ++i;
        }
        for (; i < n; ++i) emit(0);
        return start;
    }

    void link(CodePosition from, CodePosition to) { word_code[from + 1] = to; }
    void label(int32_t number) { label_table.entries[label_table.count++] = Label{number, at_}; }
    void emit(uint32_t w) { word_code[at_++] = w; }
    CodePosition end() { return op(OP_END); }

private:
    CodePosition at_ = 0;
};

// Fresh state for every test: headless platform, built-in settings, memory
// driver with a zero frame buffer, a started program at word 0.
inline void fresh_run_state() {
    reset_headless_engine();
    start_memory_driver();
    reset_run_state();
    interpreter.timer.timer_base = 0;
    interpreter.code_pointer = 0;
    interpreter.stopped = false;
}

inline int32_t variable(int n) {
    return expressions.variables[n];
}
