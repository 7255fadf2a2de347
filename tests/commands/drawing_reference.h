// Plain models of zoom, m and orm, for the tests and the command fuzz target:
// each pixel computed on its own from the rules, without the fast paths.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/frame_buffer.h"

namespace drawing_reference {

// The stepping rules written out plainly: the mirroring adjustments, 32-bit
// steps truncated toward zero, a 16-bit fraction accumulator restarted on
// every row with each carry advancing one more source byte, the row from
// ypos truncated toward zero. Pixels whose source or destination lies
// outside the buffer are left alone.
inline void reference_zoom(std::vector<uint8_t>& fb, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                           int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t keyed,
                           int32_t key) {
    auto sgn = [](int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    if (dw == 0 || dh == 0) return;
    if (dw < 0) {
        sx = sx + sw - sgn(sw);
        dx = dx + dw + 1;
        sw = -sw;
        dw = -dw;
    }
    if (dh < 0) {
        sy = sy + sh - sgn(sh);
        dy = dy + dh + 1;
        sh = -sh;
        dh = -dh;
    }
    const int32_t xstep = static_cast<int32_t>(static_cast<uint32_t>(sw) * 65536u) / dw;
    const int32_t ystep = static_cast<int32_t>(static_cast<uint32_t>(sh) * 65536u) / dh;
    const int32_t step_int = xstep >> 16;  // the upper 16 bits, signed
    const uint32_t step_frac = static_cast<uint32_t>(xstep) & 0xFFFF;
    int32_t ypos = 0;
    for (int32_t row = 0; row < dh; ++row) {
        int64_t s = int64_t{sy + ypos / 65536} * 640 + sx;
        const int64_t d = int64_t{dy + row} * 640 + dx;
        uint32_t acc = 0;
        for (int32_t k = 0; k < dw; ++k) {
            const bool src_in = s >= 0 && s < FB_BYTES;
            const bool dst_in = d + k >= 0 && d + k < FB_BYTES;
            if (src_in && dst_in) {
                const uint8_t v = fb[s];
                if (!(keyed && v == static_cast<uint8_t>(key))) fb[d + k] = v;
            }
            acc += step_frac;
            s += step_int + (acc > 0xFFFF ? 1 : 0);
            acc &= 0xFFFF;
        }
        ypos += ystep;
    }
}

// m as copy_rect moves each row (an odd byte, a 2-byte unit, then 4-byte
// units, each unit read whole before it is written) and orm byte by byte;
// rows from the top at linear offsets. A byte whose source or destination
// lies outside the buffer is skipped.
inline void reference_rect(std::vector<uint8_t>& fb, bool or_mode, int32_t sx, int32_t sy,
                           int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t shift) {
    auto inside = [](int64_t p) { return p >= 0 && p < FB_BYTES; };
    if (w <= 0 || h <= 0) return;  // negative sizes draw nothing
    for (int64_t r = 0; r < h; ++r) {
        const int64_t s = (sy + r) * 640 + sx;
        const int64_t d = (dy + r) * 640 + dx;
        if (or_mode) {
            for (int64_t k = 0; k < w; ++k)
                if (inside(s + k) && inside(d + k))
                    fb[d + k] |= static_cast<uint8_t>(fb[s + k] << (shift & 31));
            continue;
        }
        std::vector<int64_t> unit_starts;
        int64_t k = 0;
        if (w & 1) unit_starts.push_back(k++);
        if (w & 2) {
            unit_starts.push_back(k);
            k += 2;
        }
        for (; k < w; k += 4) unit_starts.push_back(k);
        for (size_t u = 0; u < unit_starts.size(); ++u) {
            const int64_t begin = unit_starts[u];
            const int64_t end = u + 1 < unit_starts.size() ? unit_starts[u + 1] : w;
            uint8_t unit[4] = {};
            for (int64_t j = begin; j < end; ++j)
                if (inside(s + j)) unit[j - begin] = fb[s + j];
            for (int64_t j = begin; j < end; ++j)
                if (inside(s + j) && inside(d + j)) fb[d + j] = unit[j - begin];
        }
    }
}

}  // namespace drawing_reference
