/*
 * Reads and edits INI text held as a list of lines, each with its own ending, so that joining them
 * gives back the parsed bytes. No parsed form is kept: each lookup classifies the lines again, and
 * find_key gives the getters and ini_set the place to read, replace or insert. The views passed
 * between these helpers may point into the line texts, so they hold only until a line is changed
 * or inserted.
 */
#include "shell/ini_file.h"

namespace {

constexpr size_t NONE = std::string_view::npos;

// Only space and tab count, so a CR kept in a line's text is not trimmed from a name or value.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

bool has_line_break(std::string_view s) {
    return s.find_first_of("\r\n") != NONE;
}

enum class LineKind { other, section, key };

// What one line holds. For a key, `value_pos` is where its value starts in
// the line (after '=' and the blanks that follow it).
struct LineView {
    LineKind kind = LineKind::other;
    std::string_view name;
    std::string_view value;
    size_t value_pos = 0;
};

// Looks past leading blanks to tell a header or comment, then splits a key line at its first '='.
// For "a = b=c" the name is "a", value_pos is 4 and the value is "b=c". A header without ']' runs
// to the end of the line, and a line without '=' counts as other.
LineView classify(std::string_view text) {
    LineView view;
    size_t first = 0;
    while (first < text.size() && is_blank(text[first])) ++first;
    if (first < text.size() && text[first] == '[') {
        size_t close = text.find(']', first + 1);
        if (close == NONE) close = text.size();
        view.kind = LineKind::section;
        view.name = trim(text.substr(first + 1, close - first - 1));
        return view;
    }
    if (first < text.size() && text[first] == ';') return view;
    size_t equals = text.find('=');
    if (equals == NONE) return view;
    view.kind = LineKind::key;
    view.name = trim(text.substr(0, equals));
    view.value_pos = equals + 1;
    while (view.value_pos < text.size() && is_blank(text[view.value_pos])) ++view.value_pos;
    view.value = trim(text.substr(view.value_pos));
    return view;
}

// Where a key is, or would go: the header of the first matching section
// (NONE if there is none), the first matching key line in it (NONE if
// missing), and the last key line of the section (the header if it has none).
struct KeyPlace {
    size_t section = NONE;
    size_t key = NONE;
    size_t last_key = NONE;
};

// Walks the lines once. The next header ends the search, so a later section of the same name is
// not looked at. last_key moves with each key line passed, so a new key goes right after the last
// one, ahead of any comments or blank lines that close the section.
KeyPlace find_key(const IniFile& ini, std::string_view section, std::string_view key) {
    section = trim(section);
    key = trim(key);
    KeyPlace place;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        LineView view = classify(ini.lines[i].text);
        if (place.section == NONE) {
            if (view.kind == LineKind::section && same_name(view.name, section)) {
                place.section = i;
                place.last_key = i;
            }
            continue;
        }
        if (view.kind == LineKind::section) break;
        if (view.kind != LineKind::key) continue;
        place.last_key = i;
        if (same_name(view.name, key)) {
            place.key = i;
            break;
        }
    }
    return place;
}

std::string_view unquote(std::string_view value) {
    // The size test keeps a lone quote character from serving as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The key's value as the string reader gives it; false when the key is missing.
bool lookup(const IniFile& ini, std::string_view section, std::string_view key,
            std::string_view& value) {
    KeyPlace place = find_key(ini, section, key);
    if (place.key == NONE) return false;
    value = unquote(classify(ini.lines[place.key].text).value);
    return true;
}

int32_t leading_decimal(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Summed unsigned, so that too many digits wrap instead of overflowing a signed type:
    // "4294967297" gives 1.
    uint32_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint32_t>(s[i] - '0');
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

// Added lines follow the first line's ending; LF is used when there are no lines or the first has
// no ending.
LineEnd file_line_end(const IniFile& ini) {
    if (ini.lines.empty() || ini.lines.front().end == LineEnd::none) return LineEnd::lf;
    return ini.lines.front().end;
}

// Ends a line that has no ending yet, so that another can follow it. A text
// ending in CR needs CR LF after it, or its CR would become part of the ending.
void end_line(IniLine& line, LineEnd end) {
    if (line.end != LineEnd::none) return;
    line.end = (!line.text.empty() && line.text.back() == '\r') ? LineEnd::crlf : end;
}

void insert_line(IniFile& ini, size_t at, std::string text, LineEnd end) {
    // The last line of a parsed file may have no ending, and the new text would run on into it
    // when the lines are joined.
    if (at > 0) end_line(ini.lines[at - 1], end);
    ini.lines.insert(ini.lines.begin() + static_cast<ptrdiff_t>(at), IniLine{std::move(text), end});
}

}  // namespace

IniFile ini_parse(std::string_view bytes) {
    IniFile ini;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        // Bytes after the last LF form a line marked none, so ini_text adds nothing to it. Input
        // that ends in LF gives no extra empty line.
        if (lf == NONE) {
            ini.lines.push_back({std::string(bytes.substr(start)), LineEnd::none});
            break;
        }
        // The test lf > start keeps the look back inside this line; for an empty first line, lf -
        // 1 would wrap below zero.
        bool crlf = lf > start && bytes[lf - 1] == '\r';
        size_t end = crlf ? lf - 1 : lf;
        ini.lines.push_back(
            {std::string(bytes.substr(start, end - start)), crlf ? LineEnd::crlf : LineEnd::lf});
        start = lf + 1;
    }
    return ini;
}

std::string ini_text(const IniFile& ini) {
    std::string text;
    for (const IniLine& line : ini.lines) {
        text += line.text;
        if (line.end == LineEnd::crlf) text += '\r';
        if (line.end != LineEnd::none) text += '\n';
    }
    return text;
}

std::string ini_get_string(const IniFile& ini, std::string_view section, std::string_view key,
                           std::string_view fallback, size_t buffer_size) {
    // lookup leaves the value alone when the key is missing, so the fallback stands. It is cut
    // like a found value but keeps its quotes.
    std::string_view value = fallback;
    lookup(ini, section, key, value);
    // Comes before the subtraction below, since 0 - 1 would wrap to the largest size and nothing
    // would be cut.
    if (buffer_size == 0) return {};
    return std::string(value.substr(0, buffer_size - 1));
}

int32_t ini_get_int(const IniFile& ini, std::string_view section, std::string_view key,
                    int32_t fallback) {
    std::string_view value;
    if (!lookup(ini, section, key, value) || value.empty()) return fallback;
    return leading_decimal(value);
}

bool ini_set(IniFile& ini, std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    value = trim(value);
    // The checks see the trimmed names, so blanks before a '[' or ';' in the key do not hide it,
    // and they all come before the first change.
    if (has_line_break(section) || has_line_break(key) || has_line_break(value)) return false;
    if (section.find(']') != NONE || key.find('=') != NONE) return false;
    if (!key.empty() && (key.front() == '[' || key.front() == ';')) return false;

    KeyPlace place = find_key(ini, section, key);
    if (place.key != NONE) {
        IniLine& line = ini.lines[place.key];
        LineView view = classify(line.text);
        // Compares with the raw value, quotes included. An equal value leaves the line as it is,
        // trailing blanks too; otherwise the text up to value_pos is kept and the rest replaced,
        // so "a = 1  " set to 2 becomes "a = 2".
        if (view.value != value)
            line.text = line.text.substr(0, view.value_pos) + std::string(value);
        return true;
    }
    // Built before any insertion: the names may be views into the lines.
    std::string key_line = std::string(key) + "=" + std::string(value);
    std::string header = "[" + std::string(section) + "]";
    LineEnd end = file_line_end(ini);
    if (place.section != NONE) {
        insert_line(ini, place.last_key + 1, std::move(key_line), end);
        return true;
    }
    // Sets a new section off with an empty line, unless the file has no lines or already ends in a
    // blank one.
    if (!ini.lines.empty() && !trim(ini.lines.back().text).empty()) {
        insert_line(ini, ini.lines.size(), "", end);
    }
    insert_line(ini, ini.lines.size(), std::move(header), end);
    insert_line(ini, ini.lines.size(), std::move(key_line), end);
    return true;
}
