// Runs one of the built programs (qlstool, tavro) as a user would and reads
// its standard output and exit status.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

struct ToolResult {
    int status = -1;
    std::string out;
    nlohmann::json json;  // the output parsed as JSON, or discarded
};

// `arguments` are appended to the program path as shell words; stderr is dropped.
inline ToolResult run_program(const std::string& program, const std::string& arguments) {
    ToolResult result;
    const std::string command =
        std::string(TAVRO_BIN_DIR) + "/" + program + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 65536> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.out.append(chunk.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.json = nlohmann::json::parse(result.out, nullptr, false);
    return result;
}

inline ToolResult run_qlstool(const std::string& arguments) {
    return run_program("qlstool", arguments);
}
