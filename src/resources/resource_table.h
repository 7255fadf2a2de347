// The table of built-in resources, defined by the file the resource
// generator writes into the build directory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct ResourceEntry {
    std::string_view name;
    std::span<const uint8_t> bytes;
};

extern const std::span<const ResourceEntry> ResourceTable;
