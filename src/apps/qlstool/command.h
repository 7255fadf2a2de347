// qlstool's command table: each command file registers itself with a
// static Command object; main() builds the command line from the table and
// applies the one error convention of every command (docs/qlstool.md).
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Exit codes of every command.
enum : int {
    EXIT_DONE = 0,     // the operation did what was asked
    EXIT_REFUSED = 1,  // the input is bad or the work failed
    EXIT_USAGE = 2,    // the command line is wrong (message on stderr, no JSON)
};

// Thrown by a command for a command line that is wrong in a way the parser
// cannot see (e.g. a malformed option value): exit 2.
struct UsageError {
    std::string message;
};

// Thrown by a command whose input is bad or whose work failed: main prints
// the message as one line on stderr ("qlstool COMMAND: message"), or as
// {"ok": false, "error": message} with --json, and exits 1. Every other
// exception a command lets out is reported the same way.
struct CommandFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    // Adds the command's options to `app` and returns the function that runs
    // it after parsing.
    using Setup = std::function<std::function<int()>(CLI::App& app)>;

    Command(const char* name, const char* description, Setup setup);

    const char* name;
    const char* description;
    Setup setup;
};

std::vector<const Command*>& command_table();
