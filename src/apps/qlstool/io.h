// File and JSON helpers shared by the qlstool commands.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "authoring/file_bytes.h"  // read_file, write_file

// One JSON object on stdout, UTF-8, followed by a newline.
void print_json(const nlohmann::json& j);
