// Single-pixel commands: pset, point@, psetw, pointw@. A position is the
// linear offset y x 640 + x in 32 bits; one that does not lie in the frame
// buffer (taken as unsigned) is not touched.
#include "interpreter/commands.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "picture/frame_buffer.h"

namespace {

int32_t& operand(int i) {
    return interpreter.operands[i];
}

uint32_t linear_position(int32_t x, int32_t y) {
    return static_cast<uint32_t>(y) * FB_PITCH + static_cast<uint32_t>(x);
}

}  // namespace

void cmd_pset() {
    if (!frame_buffer) return;  // no video driver has started
    const uint32_t p = linear_position(operand(0), operand(1));
    if (p > FB_BYTES - 1) return;
    frame_buffer[p] = static_cast<uint8_t>(operand(2));
}

void cmd_point() {
    if (!frame_buffer) return;  // no video driver has started
    const uint32_t p = linear_position(operand(1), operand(2));
    if (p > FB_BYTES - 1) return;
    write_variable(operand(0), frame_buffer[p]);
}

void cmd_psetw() {
    if (!frame_buffer) return;  // no video driver has started
    const uint32_t p = linear_position(operand(0), operand(1));
    if (p > FB_BYTES - 2) return;
    const uint32_t value = static_cast<uint32_t>(operand(2));
    frame_buffer[p] = static_cast<uint8_t>(value);
    frame_buffer[p + 1] = static_cast<uint8_t>(value >> 8);
}

void cmd_pointw() {
    if (!frame_buffer) return;  // no video driver has started
    const uint32_t p = linear_position(operand(1), operand(2));
    if (p > FB_BYTES - 2) return;
    const uint16_t word = static_cast<uint16_t>(frame_buffer[p] | frame_buffer[p + 1] << 8);
    write_variable(operand(0), static_cast<int16_t>(word));
}
