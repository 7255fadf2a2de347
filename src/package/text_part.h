// The structure of a package's text part: where its dot lines, section
// lines, name lines and script are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct TextLayout {
    std::vector<std::string_view> section_lines;  // each without its CR
    std::vector<std::string_view> name_lines;
    size_t script_start = 0;
};

// Scans `size` bytes from `from` (the position after the version): the rest
// of the header line, free lines, the first dot line, section lines, the
// second dot line, name lines and the third dot line. False when the text
// ends before one of them or a line lacks its CR LF.
bool scan_text_part(const uint8_t* text, size_t size, size_t from, TextLayout& out);
