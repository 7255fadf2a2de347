// qlstool's command table: each command file registers itself with a
// static Command object; main() builds the command line from the table.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

// Exit codes of every command.
enum : int {
    EXIT_DONE = 0,     // the operation did what was asked
    EXIT_REFUSED = 1,  // the input was refused (the JSON says why)
    EXIT_USAGE = 2,    // bad usage (message on stderr)
};

// Thrown by a command for bad usage found after parsing (e.g. a malformed
// option value); main prints the message and exits with EXIT_USAGE.
struct UsageError {
    std::string message;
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
