// The window icon.
#pragma once

#include <cstdint>
#include <vector>

// ICON_SIZE x ICON_SIZE pixels in the "FirstIco" form of resources.h.
std::vector<uint8_t> draw_icon();
