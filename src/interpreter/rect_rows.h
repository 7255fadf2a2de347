// Walks the rows of a rectangle operation between two rectangles of the
// frame buffer (rows 640 bytes apart, top row first, each row front to
// back), keeping every access inside the buffer's linear range
// [0, FB_BYTES). A column whose source or destination byte lies outside is
// skipped. Runs of rows that lie wholly inside go to `whole_rows` in one call
// so that the caller can use a fast primitive; the rows that cross the
// buffer's start or end go to `part_row` with the column range that is
// inside. Rows are visited in order, so the result inside the buffer is the
// one the unclipped row-by-row operation gives.
#pragma once

#include <algorithm>
#include <cstdint>

#include "picture/frame_buffer.h"

inline int64_t floor_div(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
inline int64_t ceil_div(int64_t a, int64_t b) {
    return -floor_div(-a, b);
}

struct RowRange {
    int64_t first = 0;  // first row
    int64_t last = -1;  // last row (inclusive)
};

// Rows r of a rectangle starting at `start` whose w bytes at start + 640 r
// touch the buffer at all, and those that lie in it wholly.
inline RowRange touching_rows(int64_t start, int64_t width) {
    return {floor_div(-width - start, FB_PITCH) + 1, floor_div(FB_BYTES - 1 - start, FB_PITCH)};
}
inline RowRange inside_rows(int64_t start, int64_t width) {
    return {ceil_div(-start, FB_PITCH), floor_div(FB_BYTES - width - start, FB_PITCH)};
}

inline RowRange intersect(RowRange a, RowRange b) {
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// whole_rows(dst_offset, src_offset, rows); part_row(dst_offset, src_offset,
// first_column, end_column), offsets from the buffer's start.
template <class WholeRows, class PartRow>
void for_each_clipped_row(int64_t dst, int64_t src, int64_t width, int64_t height,
                          WholeRows whole_rows, PartRow part_row) {
    // A row longer than the whole buffer leaves it at both ends on every row;
    // such a rectangle is ignored, which also bounds the work to at most
    // about 1,200 rows that touch the buffer.
    if (width <= 0 || height <= 0 || width > FB_BYTES) return;
    const RowRange all{0, height - 1};
    const RowRange touched =
        intersect(all, intersect(touching_rows(dst, width), touching_rows(src, width)));
    const RowRange whole =
        intersect(touched, intersect(inside_rows(dst, width), inside_rows(src, width)));
    for (int64_t r = touched.first; r <= touched.last; ++r) {
        const int64_t d = dst + r * FB_PITCH;
        const int64_t s = src + r * FB_PITCH;
        if (r == whole.first && whole.first <= whole.last) {
            whole_rows(d, s, whole.last - whole.first + 1);
            r = whole.last;
            continue;
        }
        const int64_t begin = std::max<int64_t>({0, -d, -s});
        const int64_t end = std::min<int64_t>({width, FB_BYTES - d, FB_BYTES - s});
        if (begin < end) part_row(d, s, begin, end);
    }
}
