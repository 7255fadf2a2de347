// Whether a package's script compiles, as the loader compiles it; for the
// tools that must not write a package the player refuses.
#pragma once

#include <cstddef>
#include <string>

// Compiles `script` (CP932, followed by 15 zero bytes as the loader
// allocates it) into the word-code area. False after a syntax error, with
// `offset` the cursor's offset in the script.
bool script_compiles(const std::string& script, size_t& offset);
