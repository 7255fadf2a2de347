/*
 * Serialises package parts into byte vectors by appending fields in file order, with numbers
 * little-endian. The section builders turn record lists into NAK or PKN bytes, which the caller
 * stores in the lines of a PackageImage. build_package starts from the text part and, for the QLS
 * layout, appends those stored sections in line order; section_files hands them out separately for
 * the plain layout. Sizes that do not fit their 16-bit fields throw std::length_error.
 */
#include "authoring/package_writer.h"

#include <stdexcept>

namespace {

void put16(Bytes& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

// Low half first, so 0x12345678 comes out as 78 56 34 12.
void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put_text(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
}

// With a three-letter magic this makes a 40-byte header, zero after the magic.
void section_header(Bytes& out, const char* magic) {
    put_text(out, magic);
    out.resize(out.size() + 5 + 32, 0);
}

}  // namespace

bool is_directive_text(const std::string& text) {
    return !text.empty() && text[0] == '\\';
}

Bytes build_nak_section(const std::vector<NakRecord>& records, const NakHeader& header) {
    if (header.block.size() > 0xFFFF)
        throw std::length_error("section block longer than 65535 bytes");
    Bytes out;
    put_text(out, "NAK");
    // Pads the magic to 8 bytes, so the 32 field bytes end at offset 40 and the block's length
    // stands there.
    out.resize(8, 0);
    out.insert(out.end(), header.fields.begin(), header.fields.end());
    put16(out, static_cast<uint32_t>(header.block.size()));
    out.insert(out.end(), header.block.begin(), header.block.end());
    for (const NakRecord& r : records) {
        if (r.header.size() > 0xFFFF)
            throw std::length_error("record header longer than 65535 bytes");
        if (r.kind == NakRecord::PICTURE) {
            if (r.data.size() > 0xFFFF) {
                throw std::length_error("picture stream longer than 65535 bytes");
            }
            out.push_back(r.type);
            put16(out, static_cast<uint32_t>(r.header.size()));
            put16(out, static_cast<uint32_t>(r.data.size()));
            out.insert(out.end(), r.fixed.begin(), r.fixed.end());
        } else {
            if (r.data.size() > 0xFFFF) throw std::length_error("palette data too long");
            // Type 0 marks a palette record, which is why pictures use types from 1 up.
            out.push_back(0);
            put16(out, static_cast<uint32_t>(r.header.size()));
            // The start is stored as a byte offset into RGB triples: first entry 16 is written as
            // 48.
            put16(out, r.first * 3u);
            put16(out, static_cast<uint32_t>(r.data.size()));
        }
        out.insert(out.end(), r.header.begin(), r.header.end());
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

Bytes build_pkn_section(const std::vector<PknRecord>& records) {
    Bytes out;
    section_header(out, "PKN");
    for (const PknRecord& r : records) {
        out.push_back(r.type);
        // With the type byte before and the 32-bit length after these zeros, the data begins 23
        // bytes into its record.
        out.resize(out.size() + 18, 0);
        put32(out, static_cast<uint32_t>(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

Bytes build_text_part(const PackageImage& image) {
    Bytes out;
    put_text(out, image.header + "\r\n.\r\n");
    for (const SectionLine& line : image.lines) {
        if (!line.condition.empty()) put_text(out, line.condition + ":");
        put_text(out, line.text + "\r\n");
    }
    put_text(out, ".\r\n");
    for (const std::string& name : image.names) put_text(out, name + "\r\n");
    put_text(out, ".\r\n");
    put_text(out, image.script);
    return out;
}

Bytes build_package(const PackageImage& image) {
    Bytes text = build_text_part(image);
    if (!image.qls) return text;
    // The QLS header holds the text length in 16 bits; the plain layout has no such field and
    // returned above without this limit.
    if (text.size() > 0xFFFF) throw std::length_error("text part longer than 65535 bytes");
    Bytes out;
    put_text(out, "QLS");
    out.resize(8, 0);
    put16(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    for (const SectionLine& line : image.lines) {
        if (is_directive_text(line.text)) continue;
        // An entry without bytes cannot be skipped like a directive: records carry no name, only
        // their order ties them to the lines.
        if (!line.section) throw std::invalid_argument("section " + line.text + " has no content");
        put32(out, static_cast<uint32_t>(line.section->size()));
        out.insert(out.end(), line.section->begin(), line.section->end());
    }
    return out;
}

std::vector<std::pair<std::string, Bytes>> section_files(const PackageImage& image) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const SectionLine& line : image.lines) {
        if (line.section) files.emplace_back(line.text, *line.section);
    }
    return files;
}
