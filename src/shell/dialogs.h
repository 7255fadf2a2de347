// The player's dialogs: input options, the About box and the open dialog.
#pragma once

#include <string>

#include "platform/platform.h"

// The option dialog: OK takes the text (at most 511 characters) and parses
// it; Cancel keeps the old text and tables.
void run_option_dialog();

void show_about_box();
// What the About box says.
AboutText about_text();

// The open dialog for packages; true with the chosen file.
bool choose_package_file(std::string* path);
