// The KeywordTable: keyword texts in matching order and operand counts.
// Keyword number n (3..203) compiles to opcode n - 3; `\` (2) to OP_END.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int KEYWORD_COUNT = 204;  // numbers 0..203; entry 204 is the empty end text

constexpr int KEYWORD_COMMENT = 0;  // ;
constexpr int KEYWORD_LABEL = 1;    // #
constexpr int KEYWORD_END = 2;      // backslash

// Text of keyword n, 0..204 (204: the empty text that ends the table).
extern const std::string_view KEYWORD_TEXTS[KEYWORD_COUNT + 1];

// Operand counts indexed by keyword number - 2, which is opcode + 1 modulo
// 256; entries past keyword 203 are 0 so that any opcode can be looked up.
extern const uint8_t MAX_OPERANDS[256];
extern const uint8_t MIN_OPERANDS[256];

inline int max_operands_of_opcode(uint32_t opcode) { return MAX_OPERANDS[(opcode + 1) & 0xFF]; }
inline int min_operands_of_opcode(uint32_t opcode) { return MIN_OPERANDS[(opcode + 1) & 0xFF]; }
