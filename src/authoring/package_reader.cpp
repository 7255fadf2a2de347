#include "authoring/package_reader.h"

#include <cstring>

#include "authoring/file_bytes.h"
#include "package/package_paths.h"
#include "package/sections.h"
#include "package/text_part.h"

namespace {

Bytes read_all(const std::string& path) {
    std::optional<Bytes> bytes = read_file(path);
    if (!bytes) throw PackageReadError("cannot open " + path);
    return std::move(*bytes);
}

struct Cursor {
    const Bytes& b;
    size_t pos;

    bool has(size_t n) const { return pos <= b.size() && n <= b.size() - pos; }
    uint32_t u16() {
        uint32_t v = b[pos] | (b[pos + 1] << 8);
        pos += 2;
        return v;
    }
    uint32_t u32() {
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
    if (section.size() < 42 || std::memcmp(section.data(), "NAK", 3) != 0) return std::nullopt;
    uint32_t w = c.u16();
    if (!c.has(w)) return std::nullopt;
    c.pos += w;
    std::vector<NakRecord> records;
    while (c.pos < section.size()) {
        NakRecord r;
        r.type = section[c.pos++];
        if (r.type >= 1 && r.type <= 3) {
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
        if (r.type > 3 || !c.has(22)) return std::nullopt;
        c.pos += 18;
        uint32_t l = c.u32();
        if (!c.has(l)) return std::nullopt;
        r.data = c.take(l);
        records.push_back(std::move(r));
    }
    return records;
}

PackageImage read_package_file(const std::string& path) {
    Bytes file = read_all(path);
    PackageImage image;
    size_t text_at = 0, text_size = file.size();
    image.qls = file.size() >= 3 && std::memcmp(file.data(), "QLS", 3) == 0;
    if (image.qls) {
        if (file.size() < 10) throw PackageReadError("QLS file shorter than its header");
        text_at = 10;
        text_size = file[8] | (file[9] << 8);
        if (text_size > file.size() - 10) throw PackageReadError("text part runs past the file");
    }
    const uint8_t* text = file.data() + text_at;
    if (text_size < 5 || std::memcmp(text, "QLORN", 5) != 0) {
        throw PackageReadError("no QLORN header");
    }
    TextLayout layout;
    if (!scan_text_part(text, text_size, 0, layout)) {
        throw PackageReadError("the text part lacks its dot lines");
    }
    size_t header_end = 0;
    while (header_end + 1 < text_size &&
           !(text[header_end] == '\r' && text[header_end + 1] == '\n')) {
        ++header_end;
    }
    image.header.assign(reinterpret_cast<const char*>(text), header_end);
    for (std::string_view n : layout.name_lines) image.names.emplace_back(n);
    image.script.assign(reinterpret_cast<const char*>(text) + layout.script_start,
                        text_size - layout.script_start);

    size_t record_at = text_at + text_size;
    size_t sep = last_path_separator(path);
    std::string dir = sep == std::string::npos ? "" : path.substr(0, sep + 1);
    for (std::string_view line : layout.section_lines) {
        size_t body = 0;
        section_condition(line, body);
        SectionLine out;
        out.condition = std::string(line.substr(0, body));
        if (!out.condition.empty() && out.condition.back() == ':') out.condition.pop_back();
        out.text = std::string(line.substr(body));
        if (!is_directive_text(out.text)) {
            if (image.qls) {
                if (record_at + 4 > file.size()) throw PackageReadError("section record missing");
                Cursor c{file, record_at};
                int32_t length = static_cast<int32_t>(c.u32());
                size_t n = length == 0 ? file.size() - c.pos : static_cast<size_t>(length);
                if (length < 0 || !c.has(n))
                    throw PackageReadError("section record runs past the file");
                out.section = c.take(n);
                record_at = c.pos;
            } else if (auto found = resolve_package_file(dir, out.text)) {
                out.section = read_all(*found);
            }
        }
        image.lines.push_back(std::move(out));
    }
    return image;
}
