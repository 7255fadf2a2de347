/*
 * Reads packages back: it splits NAK and PKN section bytes into records and opens a package file,
 * either a QLS file with its sections inside or a plain text file with its sections beside it. The
 * PackageSource constructor reads the text part and notes where the section records lie;
 * section(k) fetches the content later by the index of the line. A malformed section gives
 * nullopt, while a package whose structure does not hold together throws PackageReadError.
 */
#include "authoring/package_reader.h"

#include <cstdint>
#include <cstring>

#include "package/package_paths.h"
#include "package/sections.h"
#include "package/text_part.h"
#include "text/cp932.h"

namespace {

// A little-endian reader over bytes it does not own. Its reads check nothing, so has() must cover
// the full size before u16, u32 or take is called.
struct Cursor {
    const Bytes& b;
    size_t pos;

    // Subtracting instead of adding pos + n avoids overflow with a large n, and testing pos first
    // keeps the subtraction from wrapping.
    bool has(size_t n) const { return pos <= b.size() && n <= b.size() - pos; }
    uint32_t u16() {
        uint32_t v = b[pos] | (b[pos + 1] << 8);
        pos += 2;
        return v;
    }
    uint32_t u32() {
        // The low half is read in its own statement because the operands of | have no fixed order
        // of evaluation, and both calls move pos.
        uint32_t v = u16();
        return v | (u16() << 16);
    }
    Bytes take(size_t n) {
        Bytes out(b.begin() + pos, b.begin() + pos + n);
        pos += n;
        return out;
    }
};

}  // namespace

std::optional<std::vector<NakRecord>> parse_nak_section(const Bytes& section) {
    Cursor c{section, 40};
    // 42 is the 40-byte header plus the 16-bit length w that is read next; the w bytes after it
    // are skipped.
    if (section.size() < 42 || std::memcmp(section.data(), "NAK", 3) != 0) return std::nullopt;
    uint32_t w = c.u16();
    if (!c.has(w)) return std::nullopt;
    c.pos += w;
    std::vector<NakRecord> records;
    // A section that ends right here is valid and gives an empty list, not nullopt.
    while (c.pos < section.size()) {
        NakRecord r;
        r.type = section[c.pos++];
        if (r.type >= 1 && r.type <= 3) {
            // The 12 bytes cover the two 16-bit lengths and the fixed bytes, so fixed must not
            // need more than the remaining 8.
            if (!c.has(12)) return std::nullopt;
            uint32_t a = c.u16(), b = c.u16();
            std::memcpy(r.fixed.data(), &section[c.pos], r.fixed.size());
            c.pos += r.fixed.size();
            if (!c.has(size_t(a) + b)) return std::nullopt;
            r.kind = NakRecord::PICTURE;
            r.header = c.take(a);
            r.data = c.take(b);
        } else if (r.type == 0) {
            if (!c.has(6)) return std::nullopt;
            uint32_t x = c.u16(), first = c.u16(), d = c.u16();
            if (!c.has(size_t(x) + d)) return std::nullopt;
            r.kind = NakRecord::PALETTE;
            // The section stores a byte offset into RGB triples, so 30 means entry 10.
            r.first = static_cast<uint16_t>(first / 3);
            r.header = c.take(x);
            r.data = c.take(d);
        } else {
            return std::nullopt;
        }
        records.push_back(std::move(r));
    }
    return records;
}

std::optional<std::vector<PknRecord>> parse_pkn_section(const Bytes& section) {
    if (section.size() < 40 || std::memcmp(section.data(), "PKN", 3) != 0) return std::nullopt;
    Cursor c{section, 40};
    std::vector<PknRecord> records;
    while (c.pos < section.size()) {
        PknRecord r;
        r.type = section[c.pos++];
        // 22 is the 18 bytes skipped below plus the 4-byte length.
        if (r.type > 3 || !c.has(22)) return std::nullopt;
        c.pos += 18;
        uint32_t l = c.u32();
        if (!c.has(l)) return std::nullopt;
        r.data = c.take(l);
        records.push_back(std::move(r));
    }
    return records;
}

namespace {

// The package as a whole has no size limit; its text part and sections are each checked against
// the section buffer on their own.
const InputKind PACKAGE_INPUT{"package", UINT64_MAX};

bool read_at(std::FILE* f, uint64_t offset, uint8_t* to, size_t n) {
    // It seeks before every read, so callers need not care where the last one ended. A read of 0
    // bytes succeeds without touching the buffer.
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           (n == 0 || std::fread(to, 1, n, f) == n);
}

std::string too_large(const std::string& name, uint64_t length) {
    return "section " + name + " has " + std::to_string(length) + " bytes, more than the " +
           std::to_string(SECTION_ALLOCATION_LIMIT) + " the player's section buffer holds";
}

}  // namespace

PackageSource::PackageSource(const std::string& path) : path_(path) {
    open_input(path, PACKAGE_INPUT, file_);
    const uint64_t file_size = file_.size;
    uint8_t head[10] = {};
    size_t got = std::fread(head, 1, sizeof head, file_.file);
    image_.qls = got >= 3 && std::memcmp(head, "QLS", 3) == 0;
    uint64_t text_at = 0, text_size = file_size;
    if (image_.qls) {
        if (got < 10) throw PackageReadError("QLS file shorter than its header");
        text_at = 10;
        // Bytes 8 and 9 hold the size, low byte first: 0x34 0x12 means 4660. The test for 10 bytes
        // above keeps file_size - 10 from wrapping.
        text_size = head[8] | (head[9] << 8);
        if (text_size > file_size - 10) throw PackageReadError("text part runs past the file");
    } else if (text_size + 15 > SECTION_ALLOCATION_LIMIT) {
        throw PackageReadError("the text part has " + std::to_string(text_size) +
                               " bytes, more than the player reads");
    }
    Bytes text(static_cast<size_t>(text_size));
    if (!read_at(file_.file, text_at, text.data(), text.size()))
        throw PackageReadError("cannot read the text part");
    if (text_size < 5 || std::memcmp(text.data(), "QLORN", 5) != 0) {
        throw PackageReadError("no QLORN header");
    }
    TextLayout layout;
    if (!scan_text_part(text.data(), text.size(), 0, layout)) {
        throw PackageReadError("the text part lacks its dot lines");
    }
    size_t header_end = 0;
    while (header_end + 1 < text.size() &&
           !(text[header_end] == '\r' && text[header_end + 1] == '\n')) {
        ++header_end;
    }
    const char* chars = reinterpret_cast<const char*>(text.data());
    image_.header.assign(chars, header_end);
    // The views are copied into strings because the text they are taken from is local to the
    // constructor.
    for (std::string_view n : layout.name_lines) image_.names.emplace_back(n);
    image_.script.assign(chars + layout.script_start, text.size() - layout.script_start);

    // Section records follow the text part directly, in the order of the section lines.
    uint64_t record_at = text_at + text_size;
    size_t sep = last_path_separator(path);
    dir_ = sep == std::string::npos ? "" : path.substr(0, sep + 1);
    for (std::string_view line : layout.section_lines) {
        size_t body = 0;
        section_condition(line, body);
        SectionLine out;
        out.condition = std::string(line.substr(0, body));
        // A condition read as "=a:" is kept as "=a", the form the manifest uses.
        if (!out.condition.empty() && out.condition.back() == ':') out.condition.pop_back();
        out.text = std::string(line.substr(body));
        std::optional<Record> record;
        // Directive lines have no record in the file, so they must not move record_at.
        if (image_.qls && !is_directive_text(out.text)) {
            uint8_t b[4];
            if (record_at + 4 > file_size || !read_at(file_.file, record_at, b, 4))
                throw PackageReadError("section record missing");
            int32_t length =
                static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
            uint64_t start = record_at + 4;
            // Length 0 means the rest of the file, so a later section line would find no record
            // left and throw.
            uint64_t n = length == 0 ? file_size - start : static_cast<uint64_t>(length);
            if (length < 0 || n > file_size - start)
                throw PackageReadError("section record runs past the file");
            record = Record{start, n};
            record_at = start + n;
        }
        // Lines without a record get an empty entry, which keeps the index the same in records_
        // and image_.lines; section() depends on that.
        records_.push_back(record);
        image_.lines.push_back(std::move(out));
    }
}

// A directive gives nullopt and leaves why alone; a missing or oversized section gives nullopt
// with a reason if why is set. A k past the last line throws from at().
std::optional<Bytes> PackageSource::section(size_t k, std::string* why) {
    const SectionLine& line = image_.lines.at(k);
    if (is_directive_text(line.text)) return std::nullopt;
    const std::string name = cp932_to_utf8(line.text);
    if (image_.qls) {
        const Record& r = *records_[k];
        // The constructor compared the length with the file size only, so the buffer limit is
        // checked here, before allocating.
        if (r.length > SECTION_ALLOCATION_LIMIT) {
            if (why) *why = too_large(name, r.length);
            return std::nullopt;
        }
        Bytes bytes(static_cast<size_t>(r.length));
        if (!read_at(file_.file, r.offset, bytes.data(), bytes.size()))
            throw PackageReadError("cannot read section " + name);
        return bytes;
    }
    auto found = resolve_file_inside(dir_, line.text);
    if (!found) {
        if (why) *why = "section " + name + " not found";
        return std::nullopt;
    }
    {
        InputFile probe;
        // Opened first just for its size, so an oversized file is reported through why in the same
        // words as for a QLS section.
        open_input(*found, SECTION_INPUT, probe);
        if (probe.size > SECTION_INPUT.limit) {
            if (why) *why = too_large(name, probe.size);
            return std::nullopt;
        }
    }
    return read_input(*found, SECTION_INPUT);
}

PackageImage read_package_file(const std::string& path) {
    PackageSource source(path);
    PackageImage image = source.image();
    // No why is passed, so a section that is missing or too large ends up unset, just like a
    // directive's.
    for (size_t k = 0; k < image.lines.size(); ++k) image.lines[k].section = source.section(k);
    return image;
}
