/*
 * Connects the shared warning option to the command line and produces a script's diagnostics,
 * returned to the caller and optionally printed.
 */
#include "apps/qlstool/script_check.h"

#include <cstdio>
#include <string_view>

std::shared_ptr<bool> add_warning_option(CLI::App& app) {
    auto werror = std::make_shared<bool>(false);
    // CLI11 reads -Werror as the short option -W with "error" attached; the check refuses other
    // words.
    app.add_option_function<std::string>(
           "-W", [werror](const std::string&) { *werror = true; },
           "-Werror: warnings fail the command")
        ->check(CLI::IsMember({"error"}));
    return werror;
}

ScriptReport report_script(const std::string& file, const std::vector<uint8_t>& text, int compiled,
                           bool warnings_are_errors, bool to_stderr) {
    const std::string_view source(reinterpret_cast<const char*>(text.data()), text.size());
    ScriptReport report = script_report(file, source, compiled != 0, warnings_are_errors);
    if (to_stderr) std::fwrite(report.text.data(), 1, report.text.size(), stderr);
    return report;
}
