// Draws the built-in resources and writes them as a C++ source file that
// defines ResourceTable (resources/resource_table.h):
//
//   tavro_make_resources OUT.cpp
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "resources/art/icon.h"
#include "resources/art/titles.h"
#include "resources/resources.h"

namespace {

// `name` is only a view, so its text must outlive the entry; the names used here are constants.
struct Resource {
    std::string_view name;
    std::vector<uint8_t> bytes;
};

// Writes one array per resource, numbered by position, and then the table that refers to the
// arrays by the same numbers. Names go between quotes unescaped, so they must hold no quote or
// backslash, and each resource needs at least one byte, since C++ has no empty arrays.
void write_source(std::ostream& out, const std::vector<Resource>& resources) {
    out << "// Written by tavro_make_resources from src/resources/art; not to be edited.\n"
           "#include \"resources/resource_table.h\"\n\nnamespace {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        out << "\nconstexpr uint8_t RESOURCE_" << i << "[] = {";
        const std::vector<uint8_t>& b = resources[i].bytes;
        for (size_t k = 0; k < b.size(); ++k) {
            // Breaks the line at k = 0, 24, 48 and so on. Without the conversion to unsigned a
            // uint8_t would be streamed as a character.
            out << (k % 24 ? " " : "\n    ") << unsigned(b[k]) << ',';
        }
        out << "\n};\n";
    }
    out << "\nconstexpr ResourceEntry ENTRIES[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        out << "    {\"" << resources[i].name << "\", RESOURCE_" << i << "},\n";
    }
    out << "};\n\n}  // namespace\n\nconst std::span<const ResourceEntry> "
           "ResourceTable{ENTRIES};\n";
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when drawing or writing throws, and 0 once the target is
// in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavro_make_resources OUT.cpp\n");
        return 2;
    }
    try {
        std::vector<Resource> resources;
        for (int n = 0; n < TITLE_COUNT; ++n)
            resources.push_back({TITLE_RESOURCES[n], title_container(n)});
        resources.push_back({ICON_RESOURCE, draw_icon()});

        // Written beside the target and moved over it, so that a failed run
        // never leaves a partial file that looks up to date.
        const std::filesystem::path out = argv[1], part = out.string() + ".part";
        {
            std::ofstream file(part, std::ios::binary);
            write_source(file, resources);
            // A failed open or write leaves the stream in its failed state, so this one check
            // after the last write covers them all.
            if (!file.flush()) throw std::runtime_error("cannot write " + part.string());
        }
        // The scope above has closed the file by now; some systems refuse to rename an open one.
        std::filesystem::rename(part, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavro_make_resources: %s\n", e.what());
        return 1;
    }
    return 0;
}
