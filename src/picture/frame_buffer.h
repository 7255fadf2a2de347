// The frame buffer: 640 x 600 bytes of palette indexes, row pitch 640, and
// the four drawing primitives the commands build on.
#pragma once

#include <cstdint>

constexpr int FB_PITCH = 640;
constexpr int FB_ROWS = 600;
constexpr int FB_BYTES = FB_PITCH * FB_ROWS;

// Address of the current frame buffer, set by the current video driver's
// start. A caller may point it at another buffer of pitch 640 for one call.
extern uint8_t* frame_buffer;
// Size in bytes of the buffer frame_buffer points at (FB_BYTES, or less for a
// caller's own buffer); the CG decoder never writes outside it.
extern uint32_t frame_buffer_bytes;

void scale_row(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
               int32_t step_int);
void scale_row_keyed(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t step_frac,
                     int32_t step_int, uint32_t key);
void copy_rect(const uint8_t* src, uint8_t* dst, uint32_t width, uint32_t height);
void fill_rect(uint8_t* dst, uint32_t width, uint32_t height, uint32_t colour);
