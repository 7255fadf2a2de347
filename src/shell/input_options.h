// The input option parser: option text from the command line or the option
// dialog into the option tables.
#pragma once

#include <string>

#include "config/input_options.h"

// Resets the tables and parses `text`.
void parse_input_options(const std::string& text);
