// The drawing commands with operands from the input, on a frame buffer with
// guard bytes around it: nothing outside the buffer may change, and for
// small rectangles zoom, m and orm must equal their plain per-pixel models.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../tests/commands/drawing_reference.h"
#include "interpreter/commands.h"
#include "interpreter/interpreter.h"
#include "picture/frame_buffer.h"

namespace {

// Each operand: a tag byte, then 2 bytes (signed 16-bit, most values) or,
// when the tag's top bit is set, 4 bytes (any 32-bit value).
int32_t next_operand(const uint8_t*& data, size_t& size) {
    if (size == 0) return 0;
    const bool wide = *data & 0x80;
    ++data;
    --size;
    const size_t n = wide ? 4 : 2;
    uint32_t v = 0;
    for (size_t i = 0; i < n && i < size; ++i) v |= uint32_t{data[i]} << (8 * i);
    const size_t used = n < size ? n : size;
    data += used;
    size -= used;
    return wide ? static_cast<int32_t>(v) : static_cast<int16_t>(v);
}

bool small(int64_t v, int64_t limit) {
    return v >= -limit && v <= limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0] % 8;
    ++data;
    --size;
    int32_t op[10];
    for (int32_t& v : op) v = next_operand(data, size);

    const size_t guard = 4096;
    static std::vector<uint8_t> outer(FB_BYTES + 2 * guard);
    for (size_t i = 0; i < outer.size(); ++i) outer[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    const std::vector<uint8_t> before(outer.begin(), outer.end());
    frame_buffer = outer.data() + guard;
    frame_buffer_bytes = FB_BYTES;
    std::vector<uint8_t> expected(outer.begin() + guard, outer.end() - guard);
    bool check = false;

    void (*const handlers[])() = {cmd_zoom, cmd_m,     cmd_orm,   cmd_box,
                                  cmd_pset, cmd_psetw, cmd_point, cmd_pointw};
    // Keep the reference models to sizes whose every operand stays small.
    bool all_small = true;
    for (int i = 0; i < 8; ++i) all_small = all_small && small(op[i], 2048);
    if (choice == 0 && all_small && int64_t{op[6]} * op[7] <= 200000 &&
        int64_t{op[6]} * op[7] >= -200000) {
        drawing_reference::reference_zoom(expected, op[0], op[1], op[2], op[3], op[4], op[5], op[6],
                                          op[7], op[8], op[9]);
        check = true;
    } else if ((choice == 1 || choice == 2) && all_small && int64_t{op[4]} * op[5] <= 200000) {
        drawing_reference::reference_rect(expected, choice == 2, op[0], op[1], op[2], op[3], op[4],
                                          op[5], op[6]);
        check = true;
    }
    for (int i = 0; i < 10; ++i) interpreter.operands[i] = op[i];
    handlers[choice]();

    for (size_t i = 0; i < guard; ++i) {
        if (outer[i] != before[i]) std::abort();
        if (outer[guard + FB_BYTES + i] != before[guard + FB_BYTES + i]) std::abort();
    }
    if (check && std::memcmp(expected.data(), outer.data() + guard, FB_BYTES) != 0) std::abort();
    frame_buffer = nullptr;
    return 0;
}
