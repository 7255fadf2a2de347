// Section-list directives as the loader reads them.
#pragma once

#include <cstdint>
#include <string>

// True when the loader applies `text` (a section line without its
// condition) as a numbering directive: it begins with \cg, \pcm or \pal.
// `keyword` is then "cg", "pcm" or "pal" and `number` the number the loader
// reads after it (as the script reader reads numbers).
bool loader_directive(const std::string& text, std::string& keyword, int32_t& number);
