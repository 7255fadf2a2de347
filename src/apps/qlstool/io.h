// Output helpers shared by the qlstool commands.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "authoring/file_bytes.h"  // read_input, write_output

// One JSON object on stdout, UTF-8, followed by a newline.
void print_json(const nlohmann::json& j);

// Prints a refusal as every command does: with `json`, `report` (an object)
// with "ok": false and "error" added goes to stdout; otherwise
// "qlstool COMMAND: message" goes to stderr as one line. Returns EXIT_REFUSED.
int report_failure(const std::string& command, bool json, const std::string& message,
                   nlohmann::json report = nlohmann::json::object());

// A message for one line: line ends inside it become spaces, trailing ones go.
std::string one_line(std::string text);
