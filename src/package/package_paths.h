// File names inside packages: Windows spellings with '\' or '/' between
// directories, CP932 bytes, and names whose case differs from the file on
// disk. Resolves them to a file that exists here.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

inline bool is_path_separator(char c) {
    return c == '\\' || c == '/';
}

// Index of the last '\' or '/' in a host path (the caller's own spelling),
// or npos.
size_t last_path_separator(const std::string& path);

// Finds the regular file named by `host` (a path as the user or the system
// gave it, split at every separator) followed by `cp932` (a name from a
// package text, CP932 bytes, split at separators that are not the second
// byte of a double-byte character). Each component that does not exist as
// written is looked up case-insensitively in its directory, then under its
// CP932 name converted to UTF-8 (as written, then case-insensitively).
// Returns the host path of the file found.
std::optional<std::string> resolve_package_file(const std::string& host, const std::string& cp932);

// Opens the file that resolve_package_file finds, for reading raw bytes.
std::FILE* open_package_file(const std::string& host, const std::string& cp932);

// True when the package name `cp932` stays inside the directory it is
// relative to: it does not begin with a separator and has no ".." component.
bool stays_inside(const std::string& cp932);

// resolve_package_file and open_package_file for a name that a package
// gives for a file of its own (a section file): it is looked up only inside
// `dir` and its subdirectories, and a name that does not stay inside finds
// nothing.
std::optional<std::string> resolve_file_inside(const std::string& dir, const std::string& cp932);
std::FILE* open_file_inside(const std::string& dir, const std::string& cp932);

// A path for a message or a report: components that are valid UTF-8 stay as
// they are, the others are CP932 and are converted.
std::string path_to_utf8(const std::string& path);

bool is_valid_utf8(const std::string& text);
