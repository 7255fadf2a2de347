// zoom: a scaled and mirrored copy with 16.16 fixed-point steps, optionally
// keyed (source bytes equal to the key are not drawn).
//
// Every destination row whose reads and writes lie wholly inside the frame
// buffer goes through scale_rows / scale_rows_keyed, runs of such rows in
// one call. A row that crosses the buffer's start or end is drawn pixel by
// pixel at exactly the positions the stepping gives, skipping each pixel
// whose destination or source byte lies outside the buffer (a source
// outside counts as not drawn).
#include "interpreter/commands.h"
#include "interpreter/interpreter.h"
#include "interpreter/rect_rows.h"
#include "picture/frame_buffer.h"
#include "picture/scale_rows.h"

namespace {

int32_t& operand(int i) {
    return interpreter.operands[i];
}

// Wrapping 32-bit arithmetic, as the script's numbers behave.
int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrap_neg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
int32_t sign(int32_t a) {
    return (a > 0) - (a < 0);
}

// (size x 65536) / count in 32 bits, truncated toward zero. After the
// mirroring count is positive or -2^31, so the division cannot overflow.
int32_t fixed_step(int32_t size, int32_t count) {
    const int32_t scaled = static_cast<int32_t>(static_cast<uint32_t>(size) << 16);
    return scaled / count;
}

struct ZoomRow {
    int64_t dst;    // offset of the row's first destination byte
    int64_t src;    // offset of its first source byte
    int64_t count;  // destination pixels
    int32_t step;   // signed 16.16 source step
    bool keyed;
    uint8_t key;
};

// Source offset of destination pixel k: src + floor(k x step / 65536).
int64_t source_of(const ZoomRow& row, int64_t k) {
    return row.src + ((k * row.step) >> 16);
}

bool inside(int64_t p) {
    return p >= 0 && p < FB_BYTES;
}

void draw_clipped_row(const ZoomRow& row) {
    uint8_t* fb = frame_buffer;
    const int64_t begin = std::max<int64_t>(0, -row.dst);
    const int64_t end = std::min<int64_t>(row.count, FB_BYTES - row.dst);
    int64_t position = begin * row.step;  // 16.16 source position relative to row.src
    for (int64_t k = begin; k < end; ++k, position += row.step) {
        const int64_t s = row.src + (position >> 16);
        if (!inside(s)) continue;
        const uint8_t value = fb[s];
        if (row.keyed && value == row.key) continue;
        fb[row.dst + k] = value;
    }
}

bool wholly_inside(const ZoomRow& row) {
    return row.dst >= 0 && row.dst + row.count <= FB_BYTES && inside(row.src) &&
           inside(source_of(row, row.count - 1));
}

// Consecutive destination rows that lie wholly inside the buffer, drawn by
// one scale_rows call: same count and step, destinations 640 bytes apart,
// each with its own source row.
class RowBatch {
public:
    void add(const ZoomRow& row) {
        if (rows_ == 0) {
            first_ = row;
        } else if (rows_ == BATCH_ROWS) {
            flush();
            first_ = row;
        }
        // Source offsets of rows inside the buffer differ by less than
        // FB_BYTES, a whole number of rows.
        src_rows_[rows_++] = static_cast<int32_t>((row.src - first_.src) / FB_PITCH);
    }

    void flush() {
        if (rows_ == 0) return;
        const ScaleRows job{frame_buffer + first_.src,
                            FB_PITCH,
                            src_rows_,
                            frame_buffer + first_.dst,
                            FB_PITCH,
                            rows_,
                            static_cast<uint32_t>(first_.count),
                            static_cast<uint32_t>(first_.step) & 0xFFFF,
                            first_.step >> 16};
        if (first_.keyed)
            scale_rows_keyed(job, first_.key);
        else
            scale_rows(job);
        rows_ = 0;
    }

private:
    static constexpr uint32_t BATCH_ROWS = 128;
    ZoomRow first_{};
    int32_t src_rows_[BATCH_ROWS];
    uint32_t rows_ = 0;
};

}  // namespace

void cmd_zoom() {
    if (!frame_buffer) return;  // no video driver has started
    int32_t sx = operand(0), sy = operand(1), dx = operand(2), dy = operand(3);
    int32_t sw = operand(4), sh = operand(5), dw = operand(6), dh = operand(7);
    if (dw == 0 || dh == 0) return;
    if (dw < 0) {  // mirror left-right: dx names the right-most destination column
        sx = wrap_add(wrap_add(sx, sw), -sign(sw));
        dx = wrap_add(wrap_add(dx, dw), 1);
        sw = wrap_neg(sw);
        dw = wrap_neg(dw);
    }
    if (dh < 0) {  // mirror top-bottom: dy names the bottom row
        sy = wrap_add(wrap_add(sy, sh), -sign(sh));
        dy = wrap_add(wrap_add(dy, dh), 1);
        sh = wrap_neg(sh);
        dh = wrap_neg(dh);
    }
    const int32_t xstep = fixed_step(sw, dw);
    const int32_t ystep = fixed_step(sh, dh);
    // A size of -2^31 stays negative when negated; as a count it is 2^31.
    const int64_t columns = static_cast<uint32_t>(dw);
    const int64_t rows = static_cast<uint32_t>(dh);
    // Destination rows longer than the whole buffer leave it at both ends:
    // ignored, as for the rectangle commands.
    if (columns > FB_BYTES) return;

    ZoomRow row{};
    row.count = columns;
    row.step = xstep;
    row.keyed = operand(8) != 0;
    row.key = static_cast<uint8_t>(operand(9));

    // Only the destination rows that touch the buffer can draw anything.
    const int64_t dst_start = int64_t{dy} * FB_PITCH + dx;
    const RowRange touched = intersect({0, rows - 1}, touching_rows(dst_start, columns));
    RowBatch batch;
    for (int64_t r = touched.first; r <= touched.last; ++r) {
        // ypos after r rows, wrapping in 32 bits; its whole part truncates
        // toward zero.
        const int32_t ypos =
            static_cast<int32_t>(static_cast<uint32_t>(r) * static_cast<uint32_t>(ystep));
        row.dst = dst_start + r * FB_PITCH;
        row.src = (int64_t{sy} + ypos / 65536) * FB_PITCH + sx;
        if (wholly_inside(row)) {
            batch.add(row);
        } else {
            batch.flush();  // rows are drawn in order
            draw_clipped_row(row);
        }
    }
    batch.flush();
}
