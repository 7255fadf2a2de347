/*
 * Turns a JSON manifest and the files it names into a PackageImage. image_from_manifest goes
 * through header, sections, names and script in turn; section_line handles one section entry and
 * passes its records to nak_record or pkn_record, which load or encode the bytes. File input comes
 * in through read_input, relative to one base directory. Names and section lines are converted to
 * CP932 on the way in, so the size check at the end measures the bytes the package will hold.
 */
#include "authoring/manifest.h"

#include "authoring/adpcm_encoder.h"
#include "authoring/cg_encode.h"
#include "authoring/file_bytes.h"
#include "authoring/png_io.h"
#include "authoring/wav.h"
#include "text/cp932.h"

using nlohmann::json;

namespace {

Bytes read_input(const std::filesystem::path& base, const json& name) {
    if (!name.is_string()) throw ManifestError("a file name must be a string");
    std::filesystem::path p = base / name.get<std::string>();
    std::optional<Bytes> bytes = read_file(p.string());
    if (!bytes) throw ManifestError("cannot read " + p.string());
    return std::move(*bytes);
}

// A missing key gives the fallback, but a key present with another type, null included, is an
// error. The contains test must come first, because operator[] on a const json object requires
// that the key exists.
std::string text_field(const json& j, const char* key, const std::string& fallback = "") {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_string()) throw ManifestError(std::string("\"") + key + "\" must be a string");
    return j[key].get<std::string>();
}

// The range is inclusive and applies only to a value read from the manifest; the fallback is
// returned unchecked, so a caller must pass one it can handle.
int64_t int_field(const json& j, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number_integer())
        throw ManifestError(std::string("\"") + key + "\" must be an integer");
    int64_t v = j[key].get<int64_t>();
    if (v < lo || v > hi) {
        throw ManifestError(std::string("\"") + key + "\" must be from " + std::to_string(lo) +
                            " to " + std::to_string(hi));
    }
    return v;
}

IndexedImage read_png(const std::filesystem::path& base, const json& name) {
    Bytes data = read_input(base, name);
    try {
        return decode_indexed_png(data.data(), data.size());
    } catch (const PngError& e) {
        // Taking the name as a string cannot fail here, since read_input has already refused any
        // other type.
        throw ManifestError(name.get<std::string>() + ": " + e.what());
    }
}

// Palette keys are looked at first, so an entry that also has a picture key still becomes a
// palette. The "palette" and "cg" files go in as they are, while PNG sources are converted here.
NakRecord nak_record(const json& r, const std::filesystem::path& base) {
    NakRecord out;
    if (r.contains("palette") || r.contains("palette_png")) {
        out.kind = NakRecord::PALETTE;
        out.type = 0;
        out.first = static_cast<uint16_t>(int_field(r, "first", 0, 0, 255));
        if (r.contains("palette")) {
            out.data = read_input(base, r["palette"]);
            if (out.data.size() % 3 != 0 || out.data.size() > 768) {
                throw ManifestError(r["palette"].get<std::string>() +
                                    ": a palette file holds up to 256 RGB triples");
            }
        } else {
            IndexedImage png = read_png(base, r["palette_png"]);
            // A count of 0 is taken as a full palette of 256. With 16 colours and first 4 the
            // default count is 12, entries 4 to 15; first 20 gives -4 and the loop adds nothing.
            int64_t colours = png.colours ? png.colours : 256;
            // The upper limit keeps i at 255 or below, so the last palette byte read is at most
            // 255 * 3 + 2 = 767.
            int64_t count = int_field(r, "count", colours - out.first, 0, 256 - out.first);
            for (int64_t i = out.first; i < out.first + count; ++i) {
                for (int k = 0; k < 3; ++k) out.data.push_back(png.palette[i * 3 + k]);
            }
        }
        return out;
    }
    out.kind = NakRecord::PICTURE;
    // Type 0 marks a palette record in the section, so a picture must be 1 to 3.
    out.type = static_cast<uint8_t>(int_field(r, "type", 1, 1, 3));
    if (r.contains("cg")) {
        out.data = read_input(base, r["cg"]);
    } else if (r.contains("picture")) {
        IndexedImage png = read_png(base, r["picture"]);
        uint16_t param = static_cast<uint16_t>(int_field(r, "param", 0, 0, 65535));
        try {
            out.data = cg_encode(png, param);
        } catch (const std::exception& e) {
            throw ManifestError(r["picture"].get<std::string>() + ": " + e.what());
        }
    } else {
        throw ManifestError(
            "a NAK record needs \"picture\", \"cg\", \"palette\" or \"palette_png\"");
    }
    // The record stores the stream length in 16 bits. The test sits after both branches so that it
    // covers a ready-made stream as well as an encoded one.
    if (out.data.size() > 0xFFFF) throw ManifestError("a picture stream holds at most 65535 bytes");
    return out;
}

// With "data" the bytes are stored as they are. Otherwise the WAV is read, resampled if asked and
// only then coded, because the ADPCM codes are made from the final samples.
PknRecord pkn_record(const json& r, const std::filesystem::path& base) {
    PknRecord out;
    if (r.contains("data")) {
        out.type = static_cast<uint8_t>(int_field(r, "type", 0, 0, 3));
        out.data = read_input(base, r["data"]);
        return out;
    }
    if (!r.contains("wav")) throw ManifestError("a PKN record needs \"wav\" or \"data\"");
    MonoSound sound;
    try {
        sound = read_wav(read_input(base, r["wav"]));
    } catch (const std::runtime_error& e) {
        // ManifestError is itself a runtime_error, so a failure in read_input lands here too; it
        // already has its full message and passes through unwrapped.
        if (dynamic_cast<const ManifestError*>(&e)) throw;
        throw ManifestError(r["wav"].get<std::string>() + ": " + e.what());
    }
    uint32_t rate = static_cast<uint32_t>(int_field(r, "rate", 0, 0, 1000000));
    if (rate) sound = resample(sound, rate);
    bool adpcm = r.contains("adpcm") && r["adpcm"].is_boolean() && r["adpcm"].get<bool>();
    out.type = static_cast<uint8_t>(int_field(r, "type", adpcm ? 1 : 0, 0, 3));
    // Bit 0 marks the data as ADPCM, so the two must agree: with adpcm true types 1 and 3 pass,
    // without it 0 and 2.
    if ((out.type & 1) != (adpcm ? 1 : 0))
        throw ManifestError("\"type\" bit 0 must match \"adpcm\"");
    if (adpcm) {
        out.data = adpcm_encode(sound.samples);
    } else {
        // Flipping the top bit moves the unsigned midpoint to zero: 0x80 becomes 0x00, 0xFF
        // becomes 0x7F (127) and 0x00 becomes 0x80 (-128).
        for (uint8_t u : sound.samples) out.data.push_back(u ^ 0x80);  // stored signed
    }
    return out;
}

// CP932 for the package; names that CP932 cannot hold are refused.
std::string package_text(const std::string& utf8, const char* what) {
    std::string cp = utf8_to_cp932(utf8);
    // Converting back and comparing catches characters lost or replaced on the way, without
    // relying on the converter to report them.
    if (cp932_to_utf8(cp) != utf8)
        throw ManifestError(std::string(what) + " \"" + utf8 + "\" is not CP932 text");
    return cp;
}

// The first key found decides the entry: "directive", then "line", then a named section filled
// from "nak", "pkn" or "file". A named section with none of these is returned without content, and
// image_from_manifest decides whether the layout allows that.
SectionLine section_line(const json& s, const std::filesystem::path& base) {
    if (!s.is_object()) throw ManifestError("each section entry must be an object");
    SectionLine line;
    line.condition = package_text(text_field(s, "condition"), "condition");
    if (s.contains("directive")) {
        std::string d = text_field(s, "directive");
        if (d != "cg" && d != "pcm" && d != "pal")
            throw ManifestError("\"directive\" is cg, pcm or pal");
        if (!s.contains("number") || !s["number"].is_number_integer()) {
            throw ManifestError("a directive needs an integer \"number\"");
        }
        line.text = "\\" + d + std::to_string(s["number"].get<int64_t>());
        return line;
    }
    if (s.contains("line")) {
        line.text = package_text(text_field(s, "line"), "line");
        if (!is_directive_text(line.text))
            throw ManifestError("a \"line\" entry begins with a backslash");
        return line;
    }
    line.text = package_text(text_field(s, "name"), "section name");
    if (line.text.empty() || is_directive_text(line.text)) {
        throw ManifestError("a section needs a \"name\" that does not begin with a backslash");
    }
    if (s.contains("nak")) {
        std::vector<NakRecord> records;
        for (const json& r : s["nak"]) records.push_back(nak_record(r, base));
        line.section = build_nak_section(records);
    } else if (s.contains("pkn")) {
        std::vector<PknRecord> records;
        for (const json& r : s["pkn"]) records.push_back(pkn_record(r, base));
        line.section = build_pkn_section(records);
    } else if (s.contains("file")) {
        line.section = read_input(base, s["file"]);
    }
    return line;
}

// LF line ends become CR LF, as the script reader expects.
std::string crlf_lines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a lone LF gains a CR, so existing CR LF pairs stay as they are. CP932 trail bytes
        // start at 0x40, so neither byte tested can be half of a character.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

PackageImage image_from_manifest(const json& m, const std::filesystem::path& base) {
    if (!m.is_object()) throw ManifestError("the manifest must be a JSON object");
    PackageImage image;
    std::string layout = text_field(m, "layout", "qls");
    if (layout != "qls" && layout != "plain") throw ManifestError("\"layout\" is qls or plain");
    image.qls = layout == "qls";
    if (m.contains("header")) {
        image.header = package_text(text_field(m, "header"), "header");
        if (image.header.rfind("QLORN", 0) != 0)
            throw ManifestError("the header begins with QLORN");
    } else {
        bool external = m.contains("external_only") && m["external_only"].is_boolean() &&
                        m["external_only"].get<bool>();
        image.header = "QLORN " + text_field(m, "version", "1.31") + (external ? "_" : "");
    }
    if (m.contains("sections")) {
        if (!m["sections"].is_array()) throw ManifestError("\"sections\" must be an array");
        for (const json& s : m["sections"]) image.lines.push_back(section_line(s, base));
    }
    // build_package needs content for each named section of a QLS package, so a missing one is
    // refused here. The plain layout keeps sections in separate files and may leave one out.
    for (const SectionLine& line : image.lines) {
        if (image.qls && !is_directive_text(line.text) && !line.section) {
            throw ManifestError("section " + cp932_to_utf8(line.text) +
                                " has no content (\"nak\", \"pkn\" or \"file\")");
        }
    }
    if (m.contains("names")) {
        if (!m["names"].is_array()) throw ManifestError("\"names\" must be an array");
        for (const json& n : m["names"]) {
            if (!n.is_string()) throw ManifestError("names are strings");
            image.names.push_back(package_text(n.get<std::string>(), "name"));
        }
    }
    if (!m.contains("script")) throw ManifestError("the manifest needs a \"script\" file");
    Bytes script = read_input(base, m["script"]);
    std::string encoding = text_field(m, "script_encoding", "utf-8");
    std::string text(script.begin(), script.end());
    if (encoding == "utf-8") {
        std::string cp = utf8_to_cp932(text);
        if (cp932_to_utf8(cp) != text) {
            throw ManifestError(m["script"].get<std::string>() +
                                ": the script holds text that is not UTF-8 or not in CP932");
        }
        image.script = crlf_lines(cp);
    } else if (encoding == "cp932") {
        image.script = text;
    } else {
        throw ManifestError("\"script_encoding\" is utf-8 or cp932");
    }
    // A QLS file holds the text size in two bytes. Building the whole text part counts the header,
    // section lines and names along with the script.
    if (image.qls && build_text_part(image).size() > 0xFFFF) {
        throw ManifestError("the text part of a QLS package holds at most 65535 bytes");
    }
    return image;
}
