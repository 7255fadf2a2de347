// Minimal package report until packages are built.
#include "apps/qlstool/package_report.h"

#include "platform/headless/headless.h"

// Gives just the load result and the recorded messages, in their recorded order; no section table
// is read.
nlohmann::json package_report(bool ok) {
    nlohmann::json messages = nlohmann::json::array();
    for (const RecordedMessage& m : headless.messages)
        messages.push_back({{"caption", m.caption}, {"text", m.text}});
    return {{"ok", ok}, {"messages", messages}};
}
