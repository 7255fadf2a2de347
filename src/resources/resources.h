// The program's built-in resources, found by name. They are drawn and
// encoded at build time (resources/art/, resources/generator/) and compiled
// into the engine:
//
//   "TITLEN1", "TITLEN2"  the two title pictures, each a picture and
//                         palette container of one palette entry (first
//                         entry 0, 768 bytes) and one 320 x 240 picture
//                         entry (resources/art/titles.h);
//   "FirstIco"            the window icon: ICON_SIZE x ICON_SIZE pixels,
//                         rows top first, 4 bytes each (red, green, blue,
//                         alpha; alpha 0 transparent, 255 opaque, colours
//                         not premultiplied), ICON_BYTES in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Title resources in choice order.
constexpr std::string_view TITLE_RESOURCES[] = {"TITLEN1", "TITLEN2"};
constexpr std::string_view ICON_RESOURCE = "FirstIco";

constexpr int ICON_SIZE = 32;
constexpr size_t ICON_BYTES = ICON_SIZE * ICON_SIZE * 4;

// The bytes of the resource called `name` (case ignored, as resource names
// are), or an empty span when there is none.
std::span<const uint8_t> find_resource(std::string_view name);
