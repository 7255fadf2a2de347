// Reading packages back into their parts for the authoring tools: the text
// part, every section line with its condition, and the sections' records.
// Unlike the loader it evaluates no condition: every line is kept.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "authoring/file_bytes.h"
#include "authoring/package_writer.h"

struct PackageReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A package opened for reading one section at a time, so that no more than
// one section is held at once. The file stays open while this object lives.
class PackageSource {
public:
    // Reads the text part (a regular file only). Throws PackageReadError or
    // FileError.
    explicit PackageSource(const std::string& path);

    // Header, names, script and every section line, without the sections.
    const PackageImage& image() const { return image_; }

    // The bytes of line `k`'s section: nothing for a directive, for a
    // plain-layout section file that is not found inside the package's
    // directory, or for a section larger than the player's section buffer
    // (then `why` says so).
    std::optional<Bytes> section(size_t k, std::string* why = nullptr);

private:
    struct Record {
        uint64_t offset = 0, length = 0;
    };
    std::string path_, dir_;
    InputFile file_;
    PackageImage image_;
    std::vector<std::optional<Record>> records_;  // QLS layout: per line
};

// The whole package at `path`, every section read (plain layout: its section
// files beside it, found as the loader finds them; a missing one leaves the
// line's section empty).
PackageImage read_package_file(const std::string& path);

// A section's records, or nothing when the bytes are not a well-formed
// section of that kind.
std::optional<std::vector<NakRecord>> parse_nak_section(const Bytes& section);
std::optional<std::vector<PknRecord>> parse_pkn_section(const Bytes& section);
