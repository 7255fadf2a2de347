// Compiling a script file as a package load compiles it, and the JSON report
// of the result; shared by `compile` and by `exec` (which prints the report
// when its script fails to compile).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Compiles `text` followed by 15 zero bytes into a fresh, zero-filled area
// with an empty window title, noting warnings. Returns compile_script's
// result (1 or 0). The text stays held until the next call, so the cursor
// remains valid.
int compile_source(const std::vector<uint8_t>& text);

// {"ok": true, "words", "labels", "title"} after a successful compile, or
// {"ok": false, "offset", "near"} after a syntax error.
nlohmann::json compile_report(int ok);
