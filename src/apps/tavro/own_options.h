// The player's own options: words beginning with two dashes at the front of
// the command line, read and taken off before the player's switches see it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct OwnOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string frames_dir;
    std::string state_file;
    std::string events_file;
    uint64_t max_ms = 600000;
    uint64_t max_steps = 1000000000;  // so that a script that never waits still ends
    std::optional<uint32_t> seed;
    std::string wav_file;
    std::string program_dir;
    bool second_path = false;
    bool running_player = false;
};

// Reads the own options from argv[1] on; `rest` receives the player's
// command line (the program name first). False with `error` set for an
// unknown option or a bad value.
bool read_own_options(int argc, char** argv, OwnOptions* options, std::vector<std::string>* rest,
                      std::string* error);

// The help text.
std::string usage_text();
