// Option parsing and refusals shared by the CG commands.
#pragma once

#include <cstdint>
#include <cstdio>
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

// A file the command needs; unreadable is bad usage.
inline std::vector<uint8_t> need_file(const std::string& path) {
    std::optional<std::vector<uint8_t>> data = read_file(path);
    if (!data) throw UsageError{"cannot read " + path};
    return *data;
}

// Refuses the input: the reason as JSON or on stderr, exit 1.
inline int refuse(bool json, const char* command, const std::string& why) {
    if (json)
        print_json({{"error", why}});
    else
        std::fprintf(stderr, "qlstool %s: %s\n", command, why.c_str());
    return EXIT_REFUSED;
}
