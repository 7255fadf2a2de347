// Writing a package's parts out as files, with the manifest that rebuilds
// the package (docs/manifest.md).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "authoring/file_bytes.h"
#include "authoring/package_reader.h"

struct UnpackOptions {
    // Palette number used for the pictures' PNGs; none: palette 0 if the
    // package has one, else a grey ramp (a palette asked for must exist).
    std::optional<int> palette;
    uint32_t rate = 16540;  // sample rate written into the WAV files
};

struct UnpackReport {
    nlohmann::json manifest;
    int pictures = 0, palettes = 0, sounds = 0;
    std::vector<std::string> warnings;
};

// Writes every picture (PNG, and its stream), palette, sound (WAV, and the
// stored codes of ADPCM sounds), other section, the script (CP932 and
// UTF-8) and manifest.json through `out`, one section at a time. Stops at
// the player's own limits (1,024 pictures, 256 palettes, 64 sounds; sections
// no larger than its section buffer) with a warning for what it leaves out.
UnpackReport unpack_package(PackageSource& source, OutputSet& out, const UnpackOptions& options);
