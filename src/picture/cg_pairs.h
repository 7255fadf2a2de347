// Where each pixel of a one-pair CG instruction comes from: the table the
// decoder's paths build their per-opcode descriptors from.
#pragma once

#include <cstdint>

#include "picture/cg_opcodes.h"
#include "picture/frame_buffer.h"

// A pixel source: the frame at dest + off (shift 0xFF), or a value: A at 0,
// B at 16 and the instruction's two operand bytes at 32, indexed by off plus
// a field of the operand word (the nibble at bit 0, the byte's low half at 4,
// its high half at 8, zero at 12).
struct Source {
    int16_t off = 0;
    uint8_t shift = 0;  // 0xFF: from the buffer
};
constexpr Source FRAME(int off) {
    return {static_cast<int16_t>(off), 0xFF};
}
constexpr Source VALUE(int base, int shift) {
    return {static_cast<int16_t>(base), static_cast<uint8_t>(shift)};
}
constexpr Source S_P2 = FRAME(-2), S_P1 = FRAME(-1), S_U = FRAME(-FB_PITCH),
                 S_UR = FRAME(1 - FB_PITCH), S_KEEP0 = FRAME(0), S_KEEP1 = FRAME(1);
constexpr Source S_AN = VALUE(0, 0), S_BN = VALUE(16, 0), S_LIT = VALUE(32, 12),
                 S_LIT2 = VALUE(33, 12), S_ALO = VALUE(0, 4), S_AHI = VALUE(0, 8),
                 S_BLO = VALUE(16, 4), S_BHI = VALUE(16, 8);

// The sources of every opcode that writes one pair from single-byte sources
// (the pair forms, the single-pixel forms and the one-pair copies).
constexpr bool pair_sources(unsigned op, Source& l, Source& r) {
    if (op < CG_OP_PAIRS) {
        if (op % 13 != 0) return false;
        int dist = static_cast<int>(CG_COPY_DISTANCE[op / 13]);
        l = FRAME(-dist);
        r = FRAME(1 - dist);
        return true;
    }
    struct Row {
        Source l, r;
    };
    constexpr Row rows[] = {
        {S_P2, S_P2},
        {S_P1, S_P1},
        {S_P1, S_P2},
        {S_P2, S_AN},
        {S_P2, S_BN},  // D0-D4
        {S_P2, S_LIT},
        {S_P1, S_AN},
        {S_P1, S_BN},
        {S_P1, S_LIT},
        {S_AN, S_P1},  // D5-D9
        {S_BN, S_P1},
        {S_LIT, S_P1},
        {S_AN, S_P2},
        {S_BN, S_P2},
        {S_LIT, S_P2},  // DA-DE
        {S_U, S_U},
        {S_UR, S_UR},
        {S_UR, S_U},
        {S_U, S_AN},
        {S_U, S_BN},  // DF-E3
        {S_U, S_LIT},
        {S_UR, S_AN},
        {S_UR, S_BN},
        {S_UR, S_LIT},
        {S_AN, S_UR},  // E4-E8
        {S_BN, S_UR},
        {S_LIT, S_UR},
        {S_AN, S_U},
        {S_BN, S_U},
        {S_LIT, S_U},  // E9-ED
        {S_ALO, S_AHI},
        {S_BLO, S_AHI},
        {S_ALO, S_BHI},
        {S_BLO, S_BHI},  // EE-F1
        {S_LIT, S_LIT2},
        {},
        {},  // F2-F4
        {S_AN, S_KEEP1},
        {S_BN, S_KEEP1},
        {S_LIT, S_KEEP1},  // F5-F7
        {S_KEEP0, S_AN},
        {S_KEEP0, S_BN},
        {S_KEEP0, S_LIT},  // F8-FA
        {S_AN, S_AN},
        {S_BN, S_BN},
        {S_LIT, S_LIT},  // FB-FD
    };
    if (op == CG_OP_SKIP_PAIRS || op == CG_OP_SKIP || op >= CG_OP_END) return false;
    l = rows[op - CG_OP_PAIRS].l;
    r = rows[op - CG_OP_PAIRS].r;
    return true;
}
