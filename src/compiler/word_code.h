// The word-code: the compiled form of a script, shared by the compiler and
// the interpreter. One area of WORD_CODE_WORDS 32-bit words; a CodePosition
// is the index of one word of it.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t WORD_CODE_WORDS = 32768;

using CodePosition = uint32_t;  // word index into the word-code area
using WordCode = std::array<uint32_t, WORD_CODE_WORDS>;

// The one word-code area. Every compile writes from word 0 and never clears
// it; words after the current program keep what earlier compiles left.
extern WordCode word_code;

// Opcodes the interpreter and the link pass rely on.
enum : uint32_t {
    OP_LOOP_FIRST = 0x00,  // [= [! [<= [< [>= [>
    OP_LOOP_COUNTED = 0x06,  // [l
    OP_LOOP_PLAIN = 0x07,  // [
    OP_LOOP_END_FIRST = 0x08,  // ]= .. ]>
    OP_LOOP_END = 0x0E,  // ]
    OP_BLOCK_FIRST = 0x10,  // {= .. {>
    OP_BLOCK_PLAIN = 0x16,  // {
    OP_ELSE = 0x18,
    OP_BLOCK_END = 0x19,  // }
    OP_JMP_FIRST = 0x20,
    OP_JMP = 0x26,
    OP_CALL_FIRST = 0x28,
    OP_CALL = 0x2E,
    OP_RET_FIRST = 0x30,
    OP_RET = 0x36,
    OP_D = 0x40,
    OP_M = 0x41,
    OP_PAL = 0x42,
    OP_WSIZE = 0x43,
    OP_WMOVE = 0x44,
    OP_GMODE = 0x45,
    OP_BOX = 0x46,
    OP_TONE = 0x47,
    OP_ORM = 0x48,
    OP_ZOOM = 0x49,
    OP_SET = 0x4A,  // set@
    OP_PTONE = 0x4B,
    OP_DPAL = 0x4C,
    OP_DELRET = 0x75,
    OP_PCHL = 0x76,
    OP_PCH = 0x77,
    OP_CDISP = 0x78,
    OP_PST = 0x79,
    OP_PCML = 0x7A,
    OP_PCM = 0x7B,
    OP_PWT = 0x7C,
    OP_T = 0x7D,
    OP_TC = 0x7E,
    OP_DISP = 0x7F,
    OP_PSET = 0x80,
    OP_POINT = 0x81,   // point@
    OP_PSETW = 0x82,
    OP_POINTW = 0x83,  // pointw@
    OP_QLSRET = 0xB9,
    OP_QLSCALL = 0xBA,
    OP_GETPARA = 0xBB,  // getpara@
    OP_QLSLOAD = 0xBC,
    OP_READPARA = 0xBD,
    OP_COUNT = 0xBE,
    OP_RATE = 0xBF,
    OP_ASSIGN_FIRST = 0xC0,  // =@ +@ -@ *@ /@ %@ &@ |@ ^@
    OP_ASSIGN_LAST = 0xC8,
    OP_END = 0xFF,
};

// Opcodes below this carry a LinkSlot after the instruction word.
constexpr uint32_t LINKED_OPCODE_LIMIT = 0x18;

// The jmp and call groups, whose last operand is a label number.
inline bool is_jump_opcode(uint32_t opcode) {
    return (opcode >= OP_JMP_FIRST && opcode <= OP_JMP) ||
           (opcode >= OP_CALL_FIRST && opcode <= OP_CALL);
}

// Expression head words and their flag bits.
enum : uint32_t {
    VAR_NUMBER_MASK = 0x3FF,
    VAR_SCALED = 0x400,
    VAR_OFFSET = 0x800,
    VAR_INDIRECT = 0x1000,
    EXPR_KEY_TEST = 0x2000,
    EXPR_OPTION_VALUE = 0x2001,
    EXPR_OPTION_FLAG = 0x2002,
    EXPR_OPTION_PAIR = 0x2003,
    EXPR_TIMER = 0x2004,
    EXPR_RANDOM = 0x2005,
    EXPR_SOUND_STATUS = 0x2006,
    EXPR_SYSTEM_VALUE = 0x2007,
    KEY_LIST_END = 0xFF,
};

constexpr int VARIABLE_COUNT = 1024;
constexpr int LABEL_CAPACITY = 256;

struct Label {
    int32_t number;
    CodePosition position;
};

// Labels in definition order; the interpreter takes the first match.
struct LabelTable {
    std::array<Label, LABEL_CAPACITY> entries{};
    int count = 0;
};

extern LabelTable label_table;
