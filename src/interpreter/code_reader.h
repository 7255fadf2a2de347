// Reading the word-code area at the code pointer. Every read stays inside the
// area: positions past its end read as 0 and the pointer stops advancing
// there, so it never wraps back into the area.
#pragma once

#include <cstdint>

#include "compiler/word_code.h"
#include "interpreter/interpreter.h"

inline uint32_t code_word_at(CodePosition p) {
    return p < WORD_CODE_WORDS ? word_code[p] : 0;
}

// p + k, held at the largest position instead of wrapping.
inline CodePosition code_offset(CodePosition p, uint32_t k) {
    return p > UINT32_MAX - k ? UINT32_MAX : p + k;
}

inline uint32_t fetch_code_word() {
    CodePosition p = interpreter.code_pointer;
    if (p >= WORD_CODE_WORDS) return 0;
    interpreter.code_pointer = p + 1;
    return word_code[p];
}

// Writes one word of the area; positions outside it are left alone.
inline void store_code_word(CodePosition p, uint32_t value) {
    if (p < WORD_CODE_WORDS) word_code[p] = value;
}
