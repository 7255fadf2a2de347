// The directories the program reads its settings from: its own, and the
// per-user settings directory. Both platforms use these.
#pragma once

#include <string>

// The directory of the running executable, without a trailing '/' ("." when
// it cannot be found).
std::string executable_dir();

// $XDG_CONFIG_HOME/tavro, else $HOME/.config/tavro (empty when neither is
// set), without a trailing '/'.
std::string user_config_dir();
