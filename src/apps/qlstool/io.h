// File and JSON helpers shared by the qlstool commands.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> read_file(const std::string& path);
bool write_file(const std::string& path, const uint8_t* data, size_t size);

// One JSON object on stdout, UTF-8, followed by a newline.
void print_json(const nlohmann::json& j);
