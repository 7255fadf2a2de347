// Conversion of the system's CP932 text to UTF-8 for everything shown to a
// person. Bytes that do not convert become U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The first byte of a CP932 double-byte character.
inline bool is_cp932_lead(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::string cp932_to_utf8(std::string_view bytes);

// UTF-8 to CP932, for authoring tools that write package text. Characters
// that CP932 cannot hold become '?'.
std::string utf8_to_cp932(std::string_view text);
