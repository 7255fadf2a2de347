// Minimal option tables until the option parser is built: no option given.
#include "shell/input_options.h"

InputOptions input_options;

void parse_input_options(const std::string&) {}
int option_given(int32_t) { return 0; }
int option_pair(int32_t, int32_t) { return 0; }
int32_t option_value(int32_t) { return 0; }
