/*
 * Maps the file names that packages use onto files that exist on disk. A name is cut into
 * components and each is looked up in the directory found so far, so the result carries the
 * spellings on disk, not those asked for. Host paths and package names are split by different
 * rules, because a CP932 trail byte can equal a backslash. The "inside" functions test the name's
 * text first and then resolve it as the others do.
 */
#include "package/package_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <strings.h>
#include <algorithm>
#include <vector>

#include "text/cp932.h"

namespace {

bool is_cp932_lead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Empty parts are kept: "a//b/" gives "a", "", "b" and "". resolve_package_file drops or skips
// them as it needs.
void split_plain(const std::string& path, std::vector<std::string>& out) {
    std::string part;
    for (char c : path) {
        if (is_path_separator(c)) {
            out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    out.push_back(part);
}

// Splits CP932 text at separators, leaving the trail byte of a double-byte
// character (which may be 0x5C) inside its component.
void split_cp932(const std::string& path, std::vector<std::string>& out) {
    std::string part;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // A lead byte takes the next byte with it untested, so 0x83 0x5C stays one character. A
        // lead byte that ends the text is added alone.
        if (is_cp932_lead(c) && i + 1 < path.size()) {
            part += path[i];
            part += path[++i];
        } else if (is_path_separator(path[i])) {
            out.push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    out.push_back(part);
}

bool exists(const std::string& path, bool want_directory) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    return want_directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// The entry of `dir` whose name equals `name` ignoring ASCII case (the first
// in byte order when several do).
std::optional<std::string> find_ignoring_case(const std::string& dir, const std::string& name,
                                              bool want_directory) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) matches.push_back(e->d_name);
    }
    ::closedir(d);
    // readdir promises no order, so sorting makes the choice repeatable: "BG.NAK" comes before
    // "Bg.nak". A match of the wrong kind is passed over.
    std::sort(matches.begin(), matches.end());
    for (const std::string& m : matches) {
        if (exists(dir + m, want_directory)) return m;
    }
    return std::nullopt;
}

// `dir` is empty or ends with '/'.
std::optional<std::string> find_component(const std::string& dir, const std::string& name,
                                          bool want_directory) {
    // An empty name stands for `dir` itself, so an empty last component, which must be a regular
    // file, finds nothing.
    if (name.empty() || name == "." || name == "..") {
        if (exists(dir + (name.empty() ? "." : name), want_directory)) return name;
        return std::nullopt;
    }
    if (exists(dir + name, want_directory)) return name;
    if (auto m = find_ignoring_case(dir, name, want_directory)) return m;
    std::string converted = cp932_to_utf8(name);
    if (converted != name) {
        if (exists(dir + converted, want_directory)) return converted;
        if (auto m = find_ignoring_case(dir, converted, want_directory)) return m;
    }
    return std::nullopt;
}

}  // namespace

size_t last_path_separator(const std::string& path) {
    return path.find_last_of("\\/");
}

std::optional<std::string> resolve_package_file(const std::string& host, const std::string& cp932) {
    std::vector<std::string> parts;
    std::string whole = host + cp932;
    if (whole.empty()) return std::nullopt;
    // The host part's last component may continue into the CP932 part (a
    // directory prefix ends with a separator, so it normally does not).
    if (!host.empty() && !is_path_separator(host.back()) && !cp932.empty()) {
        // Joined before splitting, so that host "game" followed by ".qls" gives the one component
        // "game.qls".
        split_plain(whole, parts);
    } else {
        if (!host.empty()) {
            split_plain(host, parts);
            if (is_path_separator(host.back())) parts.pop_back();  // empty after the separator
        }
        if (!cp932.empty() || host.empty()) split_cp932(cp932, parts);
    }
    std::string dir;
    size_t first = 0;
    // The part before a leading separator is empty and stands for the root, so the walk starts at
    // the second part.
    if (is_path_separator(whole[0])) {
        dir = "/";
        first = 1;
    }
    for (size_t i = first; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        if (!last && parts[i].empty()) continue;  // doubled separators
        // Every component but the last must be a directory. `dir` grows by the spelling found,
        // which the next lookup needs on a case-sensitive disk.
        auto found = find_component(dir, parts[i], !last);
        if (!found) return std::nullopt;
        dir += *found;
        if (!last) dir += '/';
    }
    return dir;
}

// The caller closes the stream. Null means that no file was found or that it could not be opened.
std::FILE* open_package_file(const std::string& host, const std::string& cp932) {
    auto path = resolve_package_file(host, cp932);
    if (!path) return nullptr;
    return std::fopen(path->c_str(), "rb");
}

bool stays_inside(const std::string& cp932) {
    if (cp932.empty() || is_path_separator(cp932[0])) return false;
    std::vector<std::string> parts;
    split_cp932(cp932, parts);
    // Whole components are compared, so "a..b" passes, while "x\..\y" is refused even though it
    // leads back inside.
    return std::find(parts.begin(), parts.end(), "..") == parts.end();
}

std::optional<std::string> resolve_file_inside(const std::string& dir, const std::string& cp932) {
    if (!stays_inside(cp932)) return std::nullopt;
    return resolve_package_file(dir, cp932);
}

std::FILE* open_file_inside(const std::string& dir, const std::string& cp932) {
    if (!stays_inside(cp932)) return nullptr;
    return open_package_file(dir, cp932);
}

bool is_valid_utf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Number of continuation bytes: 0xE3 0x81 0x82 gives 2, and i moves on by 3.
        size_t n;
        if (c < 0x80) {
            n = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
        } else {
            return false;
        }
        // A character cut off by the end of the text is invalid; the test also keeps the loop
        // below within the text.
        if (i + n >= text.size() && n > 0) return false;
        for (size_t k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n + 1;
    }
    return true;
}

std::string path_to_utf8(const std::string& path) {
    std::vector<std::string> parts;
    split_cp932(path, parts);
    std::string out;
    // Offset in the original path, not in the converted text, so that each separator is copied as
    // it was written.
    size_t at = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        out += is_valid_utf8(part) ? part : cp932_to_utf8(part);
        at += part.size();
        if (at < path.size()) out += path[at++];  // the separator
    }
    return out;
}
