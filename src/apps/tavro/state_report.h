// The player's state as a JSON object, for `--state`.
#pragma once

#include <nlohmann/json.hpp>

nlohmann::json player_state();
