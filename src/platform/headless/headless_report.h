// What the headless platform recorded, as the JSON the tools and the player
// report it in: every message box and every sound started.
#pragma once

#include <nlohmann/json.hpp>

// [{"caption": c, "text": t}, ...]
nlohmann::json recorded_messages_json();
// [{"at_ms", "channel", "length", "rate", "loop", "sha256"}, ...]
nlohmann::json recorded_sounds_json();
