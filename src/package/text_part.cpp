#include "package/text_part.h"

namespace {

constexpr size_t NONE = static_cast<size_t>(-1);

// Position of the CR of the next CR LF pair at or after `pos`, or NONE.
size_t find_crlf(const uint8_t* text, size_t size, size_t pos) {
    for (size_t i = pos; i + 1 < size; ++i) {
        if (text[i] == '\r' && text[i + 1] == '\n') return i;
    }
    return NONE;
}

// A line as the loader uses it: ended at its first CR (or NUL).
std::string_view line_text(const uint8_t* text, size_t start, size_t crlf) {
    size_t end = start;
    while (end < crlf && text[end] != '\r' && text[end] != 0) ++end;
    return {reinterpret_cast<const char*>(text) + start, end - start};
}

// Collects the lines from `pos` up to the next line that begins with '.',
// leaving `pos` at that line. False when the text ends first.
bool lines_until_dot(const uint8_t* text, size_t size, size_t& pos,
                     std::vector<std::string_view>* lines) {
    while (true) {
        if (pos >= size) return false;
        if (text[pos] == '.') return true;
        size_t crlf = find_crlf(text, size, pos);
        if (crlf == NONE) return false;
        if (lines) lines->push_back(line_text(text, pos, crlf));
        pos = crlf + 2;
    }
}

bool next_line(const uint8_t* text, size_t size, size_t& pos) {
    size_t crlf = find_crlf(text, size, pos);
    if (crlf == NONE) return false;
    pos = crlf + 2;
    return true;
}

}  // namespace

bool scan_text_part(const uint8_t* text, size_t size, size_t from, TextLayout& out) {
    size_t pos = from;
    bool at_line_start = pos >= 2 && text[pos - 2] == '\r' && text[pos - 1] == '\n';
    if (!at_line_start && !next_line(text, size, pos)) return false;
    if (!lines_until_dot(text, size, pos, nullptr)) return false;  // free lines
    if (!next_line(text, size, pos)) return false;                 // first dot line
    if (!lines_until_dot(text, size, pos, &out.section_lines)) return false;
    if (!next_line(text, size, pos)) return false;  // second dot line
    if (!lines_until_dot(text, size, pos, &out.name_lines)) return false;
    // The third dot line is '.' CR LF, passed over as three bytes.
    if (pos + 3 > size) return false;
    out.script_start = pos + 3;
    return true;
}
