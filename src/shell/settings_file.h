// The settings file: where it lives, reading every key into the run-time
// settings and writing them back, and the menu check marks that mirror them.
#pragma once

#include <string>

#include "config/settings.h"

constexpr const char* SETTINGS_FILE = "TAVRO.ini";
constexpr const char* SETTINGS_SECTION = "TAVRO1";

// The file in the program's directory if it can be read there, else the one
// in the per-user settings directory if it can be read there, else the
// program's directory (where a file written later would go).
std::string settings_path(const std::string& name);

// Reads every key into `settings`, with its default when the key is missing.
void read_settings(const std::string& name);

// Writes every setting of `values`, keeping the rest of the file. With
// `from_window` the window's normal position is first taken into XPOS and
// YPOS (of the run-time settings). A file that cannot be written where it was
// found is written to the per-user settings directory instead. False when
// neither could be written (nothing is shown).
bool write_settings(const std::string& name, const Settings& values, bool from_window);

// Sets the check marks of the menu from the settings.
void sync_menu_checks();
