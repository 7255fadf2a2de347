/*
 * Finds a resource by walking the table in order; the first match wins, and the span returned
 * views the table's own bytes.
 */
#include "resources/resources.h"

#include <algorithm>

#include "resources/resource_table.h"

namespace {

// Folds only A to Z, whatever the locale. Names of different lengths never match.
bool same_name(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::span<const uint8_t> find_resource(std::string_view name) {
    for (const ResourceEntry& entry : ResourceTable) {
        if (same_name(entry.name, name)) return entry.bytes;
    }
    return {};
}
