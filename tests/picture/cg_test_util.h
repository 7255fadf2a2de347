// Helpers for the CG tests: building streams and decoding into a buffer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "picture/cg.h"
#include "picture/frame_buffer.h"

// Tables A = 0..15 and B = 16..31, then the given instruction bytes.
inline std::vector<uint8_t> cg_stream(std::initializer_list<int> body) {
    std::vector<uint8_t> s;
    for (int i = 0; i < 32; ++i) s.push_back(static_cast<uint8_t>(i));
    for (int b : body) s.push_back(static_cast<uint8_t>(b));
    return s;
}

inline void append(std::vector<uint8_t>& s, std::initializer_list<int> bytes) {
    for (int b : bytes) s.push_back(static_cast<uint8_t>(b));
}

// Points frame_buffer at `buf` for one decode and restores it afterwards.
inline int decode_into(std::vector<uint8_t>& buf, const std::vector<uint8_t>& stream, int32_t x,
                       int32_t y) {
    uint8_t* saved = frame_buffer;
    uint32_t saved_bytes = frame_buffer_bytes;
    frame_buffer = buf.data();
    frame_buffer_bytes = static_cast<uint32_t>(buf.size());
    int r = cg_decode(x, y, stream.data(), stream.size());
    frame_buffer = saved;
    frame_buffer_bytes = saved_bytes;
    return r;
}

// A background that differs from pixel to pixel, so that copies from the
// wrong place show.
inline std::vector<uint8_t> patterned(size_t size, uint32_t seed = 1) {
    std::vector<uint8_t> v(size);
    uint32_t x = seed * 2654435761u + 12345;
    for (auto& b : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 7);
    }
    return v;
}
