/*
 * Writes command results to stdout and refusals either there as JSON or to stderr as text,
 * flattening a refusal's message first so it stays on one line.
 */
#include "apps/qlstool/io.h"

#include <cstdio>

#include "apps/qlstool/command.h"

void print_json(const nlohmann::json& j) {
    // The replace handler turns invalid UTF-8 in a string into U+FFFD; the default handler would
    // throw here instead.
    std::string s = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}

std::string one_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

int report_failure(const std::string& command, bool json, const std::string& message,
                   nlohmann::json report) {
    const std::string line = one_line(message);
    if (json) {
        report["ok"] = false;
        report["error"] = line;
        print_json(report);
    } else {
        std::string text = "qlstool " + command + ": " + line + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    return EXIT_REFUSED;
}
