// Runs qlstool and reads its JSON answer.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <string>

struct ToolResult {
    int status = -1;
    std::string out;
    nlohmann::json json;
};

inline ToolResult run_qlstool(const std::string& arguments) {
    ToolResult result;
    const std::string command =
        std::string(TAVRO_BIN_DIR) + "/qlstool " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 65536> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.out.append(chunk.data(), n);
    const int status = pclose(pipe);
    // The exit code has meaning only after a normal exit; a tool ended by a signal leaves -1, as
    // does a pipe that fails to open.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // With exceptions off, output that is not JSON gives a discarded value instead of throwing.
    result.json = nlohmann::json::parse(result.out, nullptr, false);
    return result;
}
