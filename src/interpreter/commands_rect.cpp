// Rectangle commands: m (copy), orm (OR a shifted copy), box (fill).
#include <algorithm>
#include <cstring>
#include <utility>

#include "interpreter/commands.h"
#include "interpreter/interpreter.h"
#include "interpreter/rect_rows.h"
#include "picture/frame_buffer.h"

namespace {

int32_t& operand(int i) {
    return interpreter.operands[i];
}

int64_t linear(int32_t x, int32_t y) {
    return int64_t{y} * FB_PITCH + x;
}

// orm eight bytes at a time: shifting a whole word left moves the top bits
// of each byte into the low bits of the next, which the mask clears again, so
// every byte becomes (byte << shift) AND 0xFF.
uint64_t shifted_bytes(uint64_t word, unsigned shift) {
    const uint64_t mask = 0x0101010101010101ull * ((0xFFu << shift) & 0xFFu);
    return (word << shift) & mask;
}

// One row of orm whose source and destination bytes do not overlap, or
// that ORs onto its own source: no byte written is read afterwards.
void or_row_words(const uint8_t* src, uint8_t* dst, int64_t count, unsigned shift) {
    int64_t k = 0;
    for (; k + 8 <= count; k += 8) {
        uint64_t s, d;
        std::memcpy(&s, src + k, 8);
        std::memcpy(&d, dst + k, 8);
        d |= shifted_bytes(s, shift);
        std::memcpy(dst + k, &d, 8);
    }
    for (; k < count; ++k) dst[k] |= static_cast<uint8_t>(src[k] << shift);
}

// One row of orm byte by byte, front to back, for overlapping rows.
void or_row_forward(const uint8_t* src, uint8_t* dst, int64_t count, unsigned shift) {
    for (int64_t k = 0; k < count; ++k) dst[k] |= static_cast<uint8_t>(src[k] << shift);
}

// Columns [begin, end) of one m row of `width` bytes that crosses the
// buffer's start or end. A destination 1..3 bytes after the source makes the
// order of copy_rect's moves visible (an odd byte, a 2-byte unit, then
// 4-byte units, each unit read whole before it is written), so those rows
// follow the same units; any other row equals a forward byte copy.
void copy_part_row(uint8_t* fb, int64_t d, int64_t s, int64_t width, int64_t begin, int64_t end) {
    const int64_t distance = d - s;
    if (distance < 1 || distance > 3 || distance >= width) {
        for (int64_t k = begin; k < end; ++k) fb[d + k] = fb[s + k];
        return;
    }
    // The unit that holds column `begin`: the bytes before the first 4-byte
    // unit are the odd byte (if any) and then the 2-byte unit (if any).
    const int64_t head = width & 3;
    int64_t unit, size;
    if (begin >= head) {
        unit = head + (begin - head) / 4 * 4;
        size = 4;
    } else if ((width & 1) && begin == 0) {
        unit = 0;
        size = 1;
    } else {
        unit = width & 1;
        size = 2;
    }
    while (unit < end) {
        const int64_t from = std::max(unit, begin);
        const int64_t to = std::min(unit + size, end);
        uint8_t bytes[4];
        for (int64_t k = from; k < to; ++k) bytes[k - from] = fb[s + k];
        for (int64_t k = from; k < to; ++k) fb[d + k] = bytes[k - from];
        unit += size;
        size = unit < head ? 2 : 4;
    }
}

}  // namespace

void cmd_m() {
    if (!frame_buffer) return;  // no video driver has started
    uint8_t* fb = frame_buffer;
    const int32_t width = operand(4);
    for_each_clipped_row(
        linear(operand(2), operand(3)), linear(operand(0), operand(1)), width, operand(5),
        [fb, width](int64_t d, int64_t s, int64_t rows) {
            copy_rect(fb + s, fb + d, static_cast<uint32_t>(width), static_cast<uint32_t>(rows));
        },
        [fb, width](int64_t d, int64_t s, int64_t begin, int64_t end) {
            copy_part_row(fb, d, s, width, begin, end);
        });
}

void cmd_orm() {
    if (!frame_buffer) return;  // no video driver has started
    const unsigned shift = static_cast<unsigned>(operand(6)) & 31;
    if (shift >= 8) return;  // every shifted byte is 0
    uint8_t* fb = frame_buffer;
    const int64_t dst = linear(operand(2), operand(3));
    const int64_t src = linear(operand(0), operand(1));
    const int64_t width = operand(4);
    // Every row has the same distance between source and destination.
    const bool apart = dst - src >= width || src - dst >= width;
    auto or_row = [fb, shift, apart](int64_t d, int64_t s, int64_t begin, int64_t end) {
        if (d == s || apart) {
            or_row_words(fb + s + begin, fb + d + begin, end - begin, shift);
        } else {
            or_row_forward(fb + s + begin, fb + d + begin, end - begin, shift);
        }
    };
    for_each_clipped_row(
        dst, src, width, operand(5),
        [&](int64_t d, int64_t s, int64_t rows) {
            for (int64_t r = 0; r < rows; ++r) or_row(d + r * FB_PITCH, s + r * FB_PITCH, 0, width);
        },
        or_row);
}

void cmd_box() {
    if (!frame_buffer) return;  // no video driver has started
    int32_t x1 = operand(0), y1 = operand(1), x2 = operand(2), y2 = operand(3);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 < 0 || x2 > FB_PITCH - 1 || y1 < 0 || y2 > FB_ROWS - 1) return;
    fill_rect(frame_buffer + linear(x1, y1), static_cast<uint32_t>(x2 - x1 + 1),
              static_cast<uint32_t>(y2 - y1 + 1), static_cast<uint32_t>(operand(4)));
}
