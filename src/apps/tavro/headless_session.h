// A whole player run on the headless platform.
#pragma once

#include <string>
#include <vector>

#include "apps/tavro/own_options.h"

// Returns the program's exit code.
int run_headless(const OwnOptions& options, const std::vector<std::string>& args);
