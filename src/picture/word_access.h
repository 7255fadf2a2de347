// Eight bytes at a time at any alignment, for the frame-buffer fast paths.
#pragma once

#include <cstdint>
#include <cstring>

inline __attribute__((always_inline)) uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline __attribute__((always_inline)) void store64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}
