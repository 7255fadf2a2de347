// Reading packages back into their parts for the authoring tools: the text
// part, every section line with its condition, and the sections' records.
// Unlike the loader it evaluates no condition: every line is kept.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "authoring/package_writer.h"

struct PackageReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The package at `path` (plain layout: its section files beside it, found
// as the loader finds them; a missing one leaves the line's section empty).
PackageImage read_package_file(const std::string& path);

// A section's records, or nothing when the bytes are not a well-formed
// section of that kind.
std::optional<std::vector<NakRecord>> parse_nak_section(const Bytes& section);
std::optional<std::vector<PknRecord>> parse_pkn_section(const Bytes& section);
