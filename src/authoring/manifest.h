// Package manifests (JSON, see docs/manifest.md): building a package image
// from a manifest and the files it names.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "authoring/package_writer.h"

struct ManifestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ManifestOptions {
    // File names may be absolute or climb out of the manifest's directory.
    bool allow_outside = false;
    // The script must compile as the loader compiles it (a caller that
    // reports the compile itself turns this off).
    bool check_script = true;
};

// Checks every field of the manifest (its type, its range, and that the
// player can load what it makes) and reads the files it names. File names
// are relative to `base` and stay inside it unless the options allow
// others. Throws ManifestError naming the field ("sections[2].pkn[0].rate:
// ...").
PackageImage image_from_manifest(const nlohmann::json& manifest, const std::filesystem::path& base,
                                 const ManifestOptions& options = {});
