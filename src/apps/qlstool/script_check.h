// What the commands that compile a script (compile, disasm, pack) tell its
// author: the -Werror option and the diagnostics on stderr.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "authoring/script_diagnostics.h"

// Adds -Werror (`-W error`): warnings fail the command. The flag is set
// once the command line is parsed.
std::shared_ptr<bool> add_warning_option(CLI::App& app);

// Every error and warning of the compile that just ran on `text`
// (FILE:LINE:COLUMN, the line and a caret), printed on stderr when
// `to_stderr` (the human output; with --json the report's one-line error goes
// into the JSON instead).
ScriptReport report_script(const std::string& file, const std::vector<uint8_t>& text, int compiled,
                           bool warnings_are_errors, bool to_stderr);
