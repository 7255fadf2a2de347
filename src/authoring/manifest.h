// Package manifests (JSON, see docs/manifest.md): building a package image
// from a manifest and the files it names, and writing a package's parts out
// as files with the manifest that rebuilds it.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "authoring/package_writer.h"

struct ManifestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// File names in the manifest are relative to `base`.
PackageImage image_from_manifest(const nlohmann::json& manifest, const std::filesystem::path& base);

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
// UTF-8) and manifest.json into `dir`.
UnpackReport unpack_image(const PackageImage& image, const std::filesystem::path& dir,
                          const UnpackOptions& options);
