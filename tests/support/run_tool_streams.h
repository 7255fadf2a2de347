// Runs qlstool as a user would and keeps both of its output streams, for
// the human-readable reports that go to stderr.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/run_tool.h"

struct ToolStreams {
    int status = -1;
    std::string out;
    std::string err;
};

inline ToolStreams run_qlstool_streams(const std::string& arguments) {
    static int calls = 0;
    const std::filesystem::path err_file =
        std::filesystem::temp_directory_path() /
        ("tavro_stderr_" + std::to_string(getpid()) + "_" + std::to_string(calls++));
    // run_program drops the stderr of the last command of its line: here
    // that is the `exit` that hands on qlstool's status.
    ToolResult r = run_program("qlstool", arguments + " 2>'" + err_file.string() + "'; exit $?");
    ToolStreams s{r.status, r.out, ""};
    std::ifstream in(err_file, std::ios::binary);
    s.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(err_file);
    return s;
}
