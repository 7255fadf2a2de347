// The parameter-word walk: skips every instruction by its operand kind,
// without drawing, through five band ends.
#include "picture/cg.h"
#include "picture/cg_opcodes.h"

int cg_parameter(const uint8_t* stream, size_t size) {
    if (stream == nullptr) return 0;
    size_t pos = 32;
    for (int band = 0; band < CG_BANDS; ++band) {
        bool pending = false;  // a nibble is left in the buffer
        for (;;) {
            if (pos >= size) return 0;
            unsigned op = stream[pos++];
            if (op == CG_OP_BAND_END) break;
            switch (cg_operand(op)) {
                case CG_NONE:
                    break;
                case CG_NIBBLE:
                    if (!pending) ++pos;
                    pending = !pending;
                    break;
                case CG_BYTE:
                    pos += 1;
                    break;
                case CG_WORD:
                    pos += 2;
                    break;
            }
        }
    }
    unsigned low = pos < size ? stream[pos] : 0;
    unsigned high = pos + 1 < size ? stream[pos + 1] : 0;
    return static_cast<int>(low | (high << 8));
}
