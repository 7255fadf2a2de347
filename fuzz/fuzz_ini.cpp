// The INI reader and writer on any bytes: the text joins back to the bytes,
// lookups never fail, and a write is either refused, changing nothing, or
// touches one line and adds at most three, reads back as written and leaves
// every other key reading as before.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/ini_file.h"

namespace {

constexpr size_t WHOLE = size_t{1} << 20;

std::string trimmed(const std::string& s) {
    size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

std::string folded(const std::string& name) {
    std::string out = trimmed(name);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

struct Name {
    std::string section, key;
};

// Every (section, key) named in the file, and what a lookup of each gives.
std::vector<Name> every_name(const IniFile& ini) {
    std::vector<Name> names;
    std::string section;
    bool in_section = false;
    for (const IniLine& line : ini.lines) {
        const std::string& t = line.text;
        size_t first = t.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (t[first] == '[') {
            size_t close = t.find(']', first);
            section = t.substr(first + 1, close == std::string::npos ? close : close - first - 1);
            in_section = true;
        } else if (in_section && t[first] != ';' && t.find('=') != std::string::npos) {
            names.push_back({section, t.substr(0, t.find('='))});
        }
    }
    return names;
}

using Values = std::map<std::pair<std::string, std::string>, std::string>;

Values every_value(const IniFile& ini, const std::vector<Name>& names) {
    Values values;
    for (const Name& n : names) {
        values[{folded(n.section), folded(n.key)}] =
            ini_get_string(ini, n.section, n.key, "\x01", WHOLE);
    }
    return values;
}

bool same_line(const IniLine& a, const IniLine& b) {
    return a.text == b.text && a.end == b.end;
}

// A write keeps every line but the one it replaces or the one that gains an
// ending before the lines it adds (at most three: a blank, a header, a key).
bool keeps_other_lines(const IniFile& before, const IniFile& after) {
    const auto& a = before.lines;
    const auto& b = after.lines;
    if (b.size() < a.size() || b.size() > a.size() + 3) return false;
    size_t prefix = 0;
    while (prefix < a.size() && same_line(a[prefix], b[prefix])) ++prefix;
    size_t suffix = 0;
    while (suffix < a.size() - prefix &&
           same_line(a[a.size() - 1 - suffix], b[b.size() - 1 - suffix])) {
        ++suffix;
    }
    return a.size() - prefix - suffix <= 1;
}

std::string unquoted(const std::string& s) {
    if (s.size() >= 2 && (s[0] == '"' || s[0] == '\'') && s.back() == s[0]) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::string section = in.ConsumeRandomLengthString(16);
    std::string key = in.ConsumeRandomLengthString(16);
    std::string value = in.ConsumeRandomLengthString(32);
    bool existing = in.ConsumeBool();
    size_t pick = in.ConsumeIntegral<uint16_t>();
    size_t buffer = in.ConsumeIntegralInRange<size_t>(0, 64);
    std::string bytes = in.ConsumeBytesAsString(in.remaining_bytes());

    IniFile ini = ini_parse(bytes);
    if (ini_text(ini) != bytes) std::abort();
    std::vector<Name> names = every_name(ini);
    if (existing && !names.empty()) {
        section = names[pick % names.size()].section;
        key = names[pick % names.size()].key;
    }

    std::string whole = ini_get_string(ini, section, key, "fallback", WHOLE);
    if (ini_get_string(ini, section, key, "fallback", buffer) !=
        whole.substr(0, buffer ? buffer - 1 : 0)) {
        std::abort();
    }
    ini_get_int(ini, section, key, 0);

    Values before = every_value(ini, names);
    const IniFile original = ini;
    std::string k = trimmed(key);
    bool writable = (section + key + value).find_first_of("\r\n") == std::string::npos &&
                    section.find(']') == std::string::npos && k.find('=') == std::string::npos &&
                    (k.empty() || (k[0] != '[' && k[0] != ';'));
    if (ini_set(ini, section, key, value) != writable) std::abort();
    if (!writable) {
        if (ini_text(ini) != bytes) std::abort();
        return 0;
    }
    if (!keeps_other_lines(original, ini)) std::abort();
    IniFile reread = ini_parse(ini_text(ini));
    if (ini_get_string(reread, section, key, "\x01", WHOLE) != unquoted(trimmed(value))) {
        std::abort();
    }
    Values after = every_value(reread, names);
    before.erase({folded(section), folded(key)});
    for (const auto& [name, old] : before) {
        if (after[name] != old) std::abort();
    }
    return 0;
}
