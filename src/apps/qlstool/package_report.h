// The inspect report of a package load, shared by `inspect` and by
// `exec --package` (which prints it when the first load fails).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The JSON object of `qlstool inspect` for the load that just ran; `ok` is
// whether load_package succeeded.
nlohmann::json package_report(bool ok);

// The message the failed load showed last, for a one-line report, after the
// file the load opened when the message does not name it; with `english` a
// Japanese message is followed by its meaning in brackets.
std::string load_failure_text(bool english);
