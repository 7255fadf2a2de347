// INI files as the Windows private-profile functions read and write them:
// `[section]` headers and `name=value` lines, names compared ignoring ASCII
// case, the first matching section and the first matching key in it winning.
// A file is held as its lines, so a write changes one line (or adds a few)
// and every other byte stays as it was. Bytes are opaque: any content parses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class LineEnd : uint8_t { none, lf, crlf };

struct IniLine {
    std::string text;  // without its line ending; a lone CR is part of the text
    LineEnd end = LineEnd::none;
};

struct IniFile {
    std::vector<IniLine> lines;
};

// How much of a file `ini_load` reads; the rest is treated as absent.
constexpr size_t INI_MAX_BYTES = size_t{1} << 20;

IniFile ini_parse(std::string_view bytes);
// The lines joined with their endings: ini_text(ini_parse(b)) == b.
std::string ini_text(const IniFile& ini);

// As GetPrivateProfileStringA with a buffer of `buffer_size` bytes: the value
// with one pair of enclosing quotes ("..." or '...') removed, or `fallback`
// when the key is missing, cut to buffer_size - 1 bytes.
std::string ini_get_string(const IniFile& ini, std::string_view section, std::string_view key,
                           std::string_view fallback, size_t buffer_size);
// As GetPrivateProfileIntA: `fallback` when the key is missing or its value
// empty, else an optional sign and the leading decimal digits (none: 0),
// wrapping at 32 bits.
int32_t ini_get_int(const IniFile& ini, std::string_view section, std::string_view key,
                    int32_t fallback);

// As WritePrivateProfileStringA: replaces the value of the first matching key
// in place, or adds the key at the end of the first matching section, or adds
// the section at the end of the file. Names and value are trimmed of blanks.
// Returns false, changing nothing, for text that would not read back as
// written: CR or LF anywhere, ']' in the section name, '=' in the key name
// or a key name starting with '[' or ';'.
bool ini_set(IniFile& ini, std::string_view section, std::string_view key, std::string_view value);

enum class IniLoad { read, missing, failed };

// Reads at most INI_MAX_BYTES of the file. A missing file gives an empty
// `ini` and `missing`; anything but a regular file is refused unread
// (`failed`, with `error` set).
IniLoad ini_load(const std::string& path, IniFile& ini, std::string& error);
// Writes the text to a new file beside `path` (mode 0644, or the old file's
// mode), syncs it and renames it over `path`. On failure the temporary file
// is removed, `path` is untouched and `error` says why.
bool ini_save(const std::string& path, const IniFile& ini, std::string& error);
