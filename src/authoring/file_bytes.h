// Whole files as bytes, for the authoring code and the tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> read_file(const std::string& path);
// Writes `size` bytes as the whole file; false when it cannot be written.
bool write_file(const std::string& path, const uint8_t* data, size_t size);
