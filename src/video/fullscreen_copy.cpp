#include "video/fullscreen_copy.h"

#include <algorithm>
#include <cstring>

#include "picture/frame_buffer.h"
#include "platform/platform.h"

namespace {

int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The surface position of a linear destination offset after the alignment.
void aligned_start(int pitch, int64_t linear, int64_t* row, int64_t* column) {
    linear -= linear - floor_div(linear, 4) * 4;
    *row = floor_div(linear, pitch);
    *column = linear - *row * pitch;
}

// One source row of `width` pixels from linear offset `from`, each written
// `scale` times across and down, at (row, column) of the surface. Only the
// source pixels inside the buffer whose copies land on the screen are taken.
void put_row(uint8_t* surface, int pitch, int64_t row, int64_t column, const uint8_t* source,
             uint32_t source_bytes, int64_t from, int64_t width, int scale) {
    const int64_t first = std::max<int64_t>({0, -from, floor_div(-column, scale)});
    const int64_t last =
        std::min<int64_t>({width, int64_t{source_bytes} - from,
                           floor_div(FULLSCREEN_WIDTH - column + scale - 1, scale)});
    if (first >= last) return;
    const uint8_t* in = source + from;
    for (int dy = 0; dy < scale; ++dy) {
        const int64_t y = row + dy;
        if (y < 0 || y >= FULLSCREEN_HEIGHT) continue;
        uint8_t* out = surface + y * pitch;
        if (scale == 1) {
            std::memcpy(out + column + first, in + first, static_cast<size_t>(last - first));
            continue;
        }
        // The first and last pixel may be half on the screen; the rest are
        // whole pairs.
        int64_t c = first;
        if (column + 2 * c < 0) out[column + 2 * c + 1] = in[c], ++c;
        int64_t end = last;
        const bool half_last = column + 2 * (end - 1) + 1 >= FULLSCREEN_WIDTH;
        if (half_last && end > c) --end;
        uint8_t* pair = out + column + 2 * c;
        for (; c < end; ++c, pair += 2) pair[0] = pair[1] = in[c];
        if (half_last && end < last) out[column + 2 * end] = in[end];
    }
}

void copy_scaled(uint8_t* surface, int pitch, int64_t dx, int64_t dy, const uint8_t* source,
                 uint32_t source_bytes, int64_t sx, int64_t sy, int64_t width, int64_t height,
                 int scale) {
    if (!surface || !source || width <= 0 || height <= 0 || pitch < FULLSCREEN_WIDTH) return;
    int64_t row, column;
    aligned_start(pitch, scale * dy * pitch + scale * dx, &row, &column);
    // Rows wholly above or below the screen need no work.
    int64_t r0 = std::max<int64_t>(0, floor_div(-row, scale));
    int64_t r1 = std::min<int64_t>(height, floor_div(FULLSCREEN_HEIGHT - row + scale - 1, scale));
    for (int64_t r = r0; r < r1; ++r) {
        put_row(surface, pitch, row + r * scale, column, source, source_bytes,
                (sy + r) * FB_PITCH + sx, width, scale);
    }
}

}  // namespace

void copy_view(uint8_t* surface, int pitch, int64_t dx, int64_t dy, const uint8_t* source,
               uint32_t source_bytes, int64_t sx, int64_t sy, int64_t width, int64_t height) {
    copy_scaled(surface, pitch, dx, dy, source, source_bytes, sx, sy, width, height, 1);
}

void copy_view_doubled(uint8_t* surface, int pitch, int64_t dx, int64_t dy, const uint8_t* source,
                       uint32_t source_bytes, int64_t sx, int64_t sy, int64_t width,
                       int64_t height) {
    copy_scaled(surface, pitch, dx, dy, source, source_bytes, sx, sy, width, height, 2);
}
