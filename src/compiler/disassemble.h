// Readable listing of word-code, for tools: one instruction at a time, in the
// order the interpreter reads the words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct DecodedInstruction {
    uint32_t opcode = 0;
    size_t size = 0;      // words taken, instruction word included
    bool linked = false;  // has a link slot
    uint32_t link = 0;
    std::string text;  // keyword and operands, e.g. "=@ 3,@4+1"
};

// Decodes the instruction at `position` of `words` (count words in all).
// Words past `count` read as 0; `size` tells where the next one starts.
// OP_END is one word.
DecodedInstruction decode_instruction(const uint32_t* words, size_t count, size_t position);
