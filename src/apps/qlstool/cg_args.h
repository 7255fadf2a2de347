// Option parsing and decoding shared by the CG commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/qlstool/command.h"
#include "apps/qlstool/io.h"

// "X,Y" with optional signs, each a signed 32-bit number.
inline void parse_position(const std::string& text, int32_t& x, int32_t& y) {
    size_t comma = text.find(',');
    auto number = [&](const std::string& s) -> int32_t {
        size_t used = 0;
        long long v = 0;
        try {
            v = std::stoll(s, &used, 10);
        } catch (...) {
            used = std::string::npos;
        }
        if (s.empty() || used != s.size() || v < INT32_MIN || v > INT32_MAX)
            throw UsageError{"--at wants X,Y, got \"" + text + "\""};
        return static_cast<int32_t>(v);
    };
    if (comma == std::string::npos) throw UsageError{"--at wants X,Y, got \"" + text + "\""};
    x = number(text.substr(0, comma));
    y = number(text.substr(comma + 1));
}

// Decodes `stream` at (x, y) into `buffer` (FB_BYTES bytes) as the frame
// buffer; returns cg_decode's result.
int decode_into(std::vector<uint8_t>& buffer, int32_t x, int32_t y,
                const std::vector<uint8_t>& stream);
