/*
 * Turns the message boxes and sounds recorded in `headless` into JSON arrays, in the order they
 * were recorded. Both functions only read that state, so a repeated call reports the same entries
 * again, and an empty record gives an empty array, not null.
 */
#include "platform/headless/headless_report.h"

#include "platform/headless/headless.h"

nlohmann::json recorded_messages_json() {
    nlohmann::json out = nlohmann::json::array();
    for (const RecordedMessage& m : headless.messages)
        out.push_back({{"caption", m.caption}, {"text", m.text}});
    return out;
}

nlohmann::json recorded_sounds_json() {
    nlohmann::json out = nlohmann::json::array();
    for (const RecordedSound& s : headless.sounds) {
        out.push_back({{"at_ms", s.at_ms},
                       {"channel", s.channel},
                       {"length", s.length},
                       {"rate", s.rate},
                       {"loop", s.loop},
                       {"sha256", s.sha256}});
    }
    return out;
}
