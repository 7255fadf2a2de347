// Runs one of the built programs (qlstool, tavro) as a user would and reads
// its standard output, standard error and exit status.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
    nlohmann::json json;  // the output parsed as JSON, or discarded
};

// `arguments` are appended to the program path as shell words.
inline ToolResult run_program(const std::string& program, const std::string& arguments) {
    ToolResult result;
    char err_path[] = "/tmp/tavro_stderr_XXXXXX";
    const int err_fd = mkstemp(err_path);
    if (err_fd < 0) return result;
    close(err_fd);
    const std::string command =
        std::string(TAVRO_BIN_DIR) + "/" + program + " " + arguments + " 2>" + err_path;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        unlink(err_path);
        return result;
    }
    std::array<char, 65536> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.out.append(chunk.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(err_path, std::ios::binary);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    unlink(err_path);
    result.json = nlohmann::json::parse(result.out, nullptr, false);
    return result;
}

inline ToolResult run_qlstool(const std::string& arguments) {
    return run_program("qlstool", arguments);
}
