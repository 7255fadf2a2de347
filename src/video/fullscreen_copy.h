// Copies of views into full-screen surface memory: 1:1 or with every pixel
// doubled, the destination aligned down to a 4-byte boundary as the surface
// copies move whole groups of 4 bytes. Only what lies on the 640 x 480 screen
// is written and only what lies in the frame buffer is read.
#pragma once

#include <cstdint>

// Copies `width` x `height` bytes from (sx, sy) of the 640-wide frame buffer
// `source` (`source_bytes` long) to (dx, dy) of the surface.
void copy_view(uint8_t* surface, int pitch, int64_t dx, int64_t dy, const uint8_t* source,
               uint32_t source_bytes, int64_t sx, int64_t sy, int64_t width, int64_t height);

// The same with each source pixel a 2 x 2 block, the position doubled too.
void copy_view_doubled(uint8_t* surface, int pitch, int64_t dx, int64_t dy, const uint8_t* source,
                       uint32_t source_bytes, int64_t sx, int64_t sy, int64_t width,
                       int64_t height);
