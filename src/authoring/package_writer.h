// Writing packages: the bytes of "NAK" and "PKN" sections, of a package's
// text part and of a whole package in the plain or the QLS layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// One record of a picture and palette section.
struct NakRecord {
    enum Kind { PICTURE, PALETTE } kind = PICTURE;
    uint8_t type = 1;                // 1..3 for a picture
    Bytes data;                      // picture stream, or RGB triples
    uint16_t first = 0;              // palette: first entry filled
    Bytes header;                    // the A (picture) or X (palette) bytes of its header block
    std::array<uint8_t, 8> fixed{};  // picture: the 8 bytes before its header block
};

// What a picture and palette section holds besides its records: bytes 8 to
// 39 of its header and the length-prefixed block after it.
struct NakHeader {
    std::array<uint8_t, 32> fields{};
    Bytes block;
};

// One record of a sound section.
struct PknRecord {
    uint8_t type = 0;  // bit 0: data is ADPCM-coded
    Bytes data;        // signed 8-bit samples, or the ADPCM codes
};

Bytes build_nak_section(const std::vector<NakRecord>& records, const NakHeader& header = {});
Bytes build_pkn_section(const std::vector<PknRecord>& records);

// One line of the section list: `condition` (e.g. "=a|bc", written with a
// ':' after it) and either a directive ("\cg100") or a section name with
// its content.
struct SectionLine {
    std::string condition;         // CP932
    std::string text;              // directive or section name, CP932
    std::optional<Bytes> section;  // the section bytes of a section entry
};

struct PackageImage {
    bool qls = true;
    std::string header = "QLORN 1.31";  // the header line, CP932
    std::vector<SectionLine> lines;
    std::vector<std::string> names;  // CP932
    std::string script;              // CP932, what follows the third dot line
};

// The text part: header line, the three dot lines with the section list and
// the names between them, then the script.
Bytes build_text_part(const PackageImage& image);

// The package file. In the plain layout the sections are separate files
// (see section_files); in the QLS layout each section entry's bytes follow
// the text part as one record.
Bytes build_package(const PackageImage& image);

// The section files of the plain layout: (name, bytes) per section entry.
std::vector<std::pair<std::string, Bytes>> section_files(const PackageImage& image);

// True for a section-list text that the loader treats as a directive.
bool is_directive_text(const std::string& text);
