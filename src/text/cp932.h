// Conversion of the system's CP932 text to UTF-8 for everything shown to a
// person. Bytes that do not convert become U+FFFD.
#pragma once

#include <string>
#include <string_view>

std::string cp932_to_utf8(std::string_view bytes);

// UTF-8 to CP932, for authoring tools that write package text. Characters
// that CP932 cannot hold become '?'.
std::string utf8_to_cp932(std::string_view text);
