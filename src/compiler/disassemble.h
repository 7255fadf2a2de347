// Word-code back to script source, for tools: one instruction at a time, in
// the order the interpreter reads the words, or a whole compiled script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "compiler/word_code.h"

struct DecodedInstruction {
    uint32_t opcode = 0;
    size_t size = 0;      // words taken, instruction word included
    bool linked = false;  // has a link slot
    uint32_t link = 0;
    std::string text;  // the statement as source, e.g. "=@3,@4+1"
};

// Decodes the instruction at `position` of `words` (count words in all).
// Words past `count` read as 0; `size` tells where the next one starts.
// OP_END is one word.
DecodedInstruction decode_instruction(const uint32_t* words, size_t count, size_t position);

// The source of a compiled script (`count` words up to and including the end
// word) that compiles to the same words and labels: one statement a line,
// indented by block, each with its position and its link or jump target in
// a `;` comment, the labels where the table puts them, and the title line
// that gives `title` (as the compiler left it) back.
std::string disassemble(const uint32_t* words, size_t count, const LabelTable& labels,
                        const std::optional<std::string>& title);
