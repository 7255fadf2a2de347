// The player's command line: switches that act before the settings are read,
// switches that override them, then the package to start, packages to play
// after it, and input options for the scripts.
#pragma once

#include <string>
#include <vector>

// Whether a word is a switch: it begins with '-', or with '/' when it is not
// an absolute path (no second '/' and nothing of that name exists).
bool is_switch(const std::string& word);

// The first pass (CLEARINI, SKIPREADINI, ICHK), over the switches before the
// first word that is not one. CLEARINI writes the built-in values to the
// settings file at once.
void first_switch_pass(const std::vector<std::string>& args);

// The second pass, over the same switches; returns the index of the first
// word that is not a switch (args.size() when there is none).
size_t second_switch_pass(const std::vector<std::string>& args);

// From that word on: the start file into `current_file`, the following names
// into `PendingPackages`, then the input options into `option_text`, parsed.
void take_file_names_and_options(const std::vector<std::string>& args, size_t first);
