// The CG instruction set as data, shared by the decoder, the parameter-word
// walk and the encoder.
#pragma once

#include <cstdint>

// Opcodes below this are copies: group op / 13 gives the distance, member
// op % 13 the length.
constexpr unsigned CG_OP_PAIRS = 0xD0;
constexpr unsigned CG_OP_SKIP_PAIRS = 0xF3;
constexpr unsigned CG_OP_SKIP = 0xF4;
constexpr unsigned CG_OP_END = 0xFE;
constexpr unsigned CG_OP_BAND_END = 0xFF;

// Bytes back from dest that each copy group reads.
constexpr uint32_t CG_COPY_DISTANCE[16] = {2,   4,    8,    16,   638,  639,  640,  641,
                                           642, 1278, 1279, 1280, 1281, 1282, 2560, 5120};

enum CgOperand : uint8_t {
    CG_NONE,    // no operand
    CG_NIBBLE,  // 4 bits from the nibble buffer
    CG_BYTE,    // one stream byte
    CG_WORD,    // two stream bytes (a word, or 0xF2's two literals)
};

// The operand kind of every opcode (see below).
constexpr CgOperand cg_operand(unsigned op) {
    if (op < CG_OP_PAIRS) {
        unsigned m = op % 13;
        return m < 8 ? CG_NONE : m < 10 ? CG_NIBBLE : m < 12 ? CG_BYTE : CG_WORD;
    }
    switch (op) {
        case 0xD0:
        case 0xD1:
        case 0xD2:
        case 0xDF:
        case 0xE0:
        case 0xE1:
        case 0xFE:
        case 0xFF:
            return CG_NONE;
        case 0xD5:
        case 0xD8:
        case 0xDB:
        case 0xDE:
        case 0xE4:
        case 0xE7:
        case 0xEA:
        case 0xED:
        case 0xEE:
        case 0xEF:
        case 0xF0:
        case 0xF1:
        case 0xF3:
        case 0xF7:
        case 0xFA:
        case 0xFD:
            return CG_BYTE;
        case 0xF2:
        case 0xF4:
            return CG_WORD;
        default:
            return CG_NIBBLE;
    }
}

// Half-bytes an instruction takes in the stream: its opcode and operand.
constexpr uint8_t cg_half_bytes(unsigned op) {
    const CgOperand k = cg_operand(op);
    return k == CG_NONE ? 2 : k == CG_NIBBLE ? 3 : k == CG_BYTE ? 4 : 6;
}

// Pairs a copy of member m writes, given its operand (the nibble, byte or
// word; none below member 8).
constexpr uint32_t cg_copy_pairs(unsigned m, uint32_t operand) {
    return m < 8 ? m + 1 : m < 10 ? 2 * operand + 1 + m : m < 12 ? 2 * operand + 31 + m : operand;
}
