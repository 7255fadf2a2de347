/*
 * Prints JSON compactly, replacing invalid UTF-8 instead of throwing.
 */
#include "apps/qlstool/io.h"

#include <cstdio>

void print_json(const nlohmann::json& j) {
    std::string s = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}
