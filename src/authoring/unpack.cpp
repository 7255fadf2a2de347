// Writing a package's parts out as files, with the manifest that rebuilds
// the package.
#include "authoring/unpack.h"

#include <algorithm>
#include <array>

#include "authoring/adpcm_encoder.h"
#include "authoring/cg_encode.h"
#include "authoring/directive.h"
#include "authoring/png_io.h"
#include "authoring/wav.h"
#include "package/sections.h"
#include "picture/cg.h"
#include "picture/frame_buffer.h"
#include "text/cp932.h"

using nlohmann::json;

namespace {

// A picture decoded at (0, 0) on a background of 0 and one of 0xFF: the
// pixels that agree are the ones the stream determines.
struct Decoded {
    // Each buffer spans the whole frame buffer, FB_BYTES long, because the picture's size is not
    // known before decoding.
    std::vector<uint8_t> dark, light;
    int result = 0;

    // Comparing both backgrounds also compares the holes: a byte left undrawn stays 0 in one
    // buffer and 0xFF in the other, so two pictures are equal only if they draw the same pixels
    // and leave the same ones alone.
    bool operator==(const Decoded& o) const {
        return dark == o.dark && light == o.light && result == o.result;
    }
};

// Decodes into `d`, whose buffers are kept from one picture to the next.
void decode_both(const Bytes& stream, Decoded& d) {
    d.dark.assign(FB_BYTES, 0);
    d.light.assign(FB_BYTES, 0xFF);
    // cg_decode is given no target: it draws into the global frame buffer. The globals are pointed
    // at the two buffers in turn and must be put back before returning, or later drawing would
    // land in `d`.
    uint8_t* saved = frame_buffer;
    uint32_t saved_bytes = frame_buffer_bytes;
    frame_buffer_bytes = FB_BYTES;
    frame_buffer = d.dark.data();
    d.result = cg_decode(0, 0, stream.data(), stream.size());
    frame_buffer = d.light.data();
    cg_decode(0, 0, stream.data(), stream.size());
    frame_buffer = saved;
    frame_buffer_bytes = saved_bytes;
}

// When `exact` is false the image is still good enough to look at, but the manifest has to name
// the CG stream instead of the PNG.
struct PictureFile {
    IndexedImage image;
    bool exact = false;  // encoding the image gives back the same picture
};

// Finds the drawn area from the two decodes, turns undrawn pixels into a transparent index, then
// encodes the image and decodes it again to learn whether the PNG can stand in for the stream.
PictureFile picture_image(const Bytes& stream, const std::array<uint8_t, 768>& palette) {
    // Static so that the four large buffers are allocated once and reused for every picture; this
    // makes the function unfit for calls from two threads at once.
    static Decoded d, again_decoded;
    decode_both(stream, d);
    uint32_t width = 0, height = 0;
    std::array<bool, 256> used{};
    bool any_transparent = false;
    for (uint32_t i = 0; i < FB_BYTES; ++i) {
        // A pixel that differs between the backgrounds was not fixed by the stream, so it adds
        // neither a used colour nor any size.
        if (d.dark[i] != d.light[i]) continue;
        used[d.dark[i]] = true;
        // The box runs from (0, 0) to the last determined column and row: a pixel at i = 2 *
        // FB_PITCH + 5 gives a width of at least 6 and a height of at least 3. Holes beyond it are
        // cut off.
        width = std::max(width, i % FB_PITCH + 1);
        height = std::max(height, i / FB_PITCH + 1);
    }
    PictureFile out;
    IndexedImage& img = out.image;
    // A stream that determines no pixel still gives a 1 by 1 image, which is then a single hole.
    img.width = std::max(width, 1u);
    img.height = std::max(height, 1u);
    img.palette = palette;
    img.colours = 256;
    // The lowest index that no determined pixel uses stands for the holes; -1 means that all 256
    // are taken. With 0, 1 and 3 in use, it is 2.
    int clear = -1;
    for (int i = 0; i < 256 && clear < 0; ++i) {
        if (!used[i]) clear = i;
    }
    img.pixels.resize(size_t(img.width) * img.height);
    for (uint32_t y = 0; y < img.height; ++y) {
        for (uint32_t x = 0; x < img.width; ++x) {
            uint32_t i = y * FB_PITCH + x;
            bool determined = d.dark[i] == d.light[i];
            any_transparent |= !determined;
            img.pixels[size_t(y) * img.width + x] =
                determined ? d.dark[i] : static_cast<uint8_t>(clear < 0 ? 0 : clear);
        }
    }
    // Index `clear` is made transparent only if a hole exists, so a picture without holes keeps
    // its palette fully as it was.
    if (any_transparent && clear >= 0) img.alpha[clear] = 0;
    if (any_transparent && clear < 0) return out;  // 256 colours and holes: not as a PNG
    // The trial uses the parameter of the original stream, the same one the manifest records
    // beside the PNG. A picture the encoder refuses with an exception is simply not exact, and
    // unpacking goes on.
    try {
        Bytes again =
            cg_encode(img, static_cast<uint16_t>(cg_parameter(stream.data(), stream.size())));
        decode_both(again, again_decoded);
        out.exact = again_decoded == d;
    } catch (const std::exception&) {
        out.exact = false;
    }
    return out;
}

// The colours of palette `number` as a load without options numbers them,
// or nothing when the package has no such palette.
std::optional<std::array<uint8_t, 768>> chosen_palette(PackageSource& source, int number) {
    // The scan does not stop at the first match. A directive can set the numbering back, so the
    // same number can come up twice, and the later palette then replaces the earlier one.
    std::optional<std::array<uint8_t, 768>> found;
    int32_t next = 0;
    const PackageImage& image = source.image();
    for (size_t k = 0; k < image.lines.size(); ++k) {
        const SectionLine& line = image.lines[k];
        // The condition is joined to its text again because section_condition judges the whole
        // line. A line it turns down is skipped entirely, so neither its directive nor its
        // palettes move the numbering.
        std::string text = line.condition.empty() ? line.text : line.condition + ":" + line.text;
        size_t body = 0;
        if (!section_condition(text, body)) continue;
        std::string keyword;
        int32_t n = 0;
        if (loader_directive(line.text, keyword, n)) {
            // A `pal` directive sets the number of the next palette: after one with 5, the
            // following palette records are 5, 6 and so on. Other directives leave the count
            // alone.
            if (keyword == "pal") next = n;
            continue;
        }
        if (is_directive_text(line.text)) continue;
        std::optional<Bytes> section = source.section(k);
        if (!section) continue;
        auto records = parse_nak_section(*section);
        if (!records) continue;
        for (const NakRecord& r : *records) {
            if (r.kind != NakRecord::PALETTE) continue;
            // The count must advance for every palette record, wanted or not, which is why the
            // increment sits inside the test.
            if (next++ != number) continue;
            // emplace() starts from all zeros, so colours the record does not cover are black,
            // also when an earlier match is replaced.
            std::array<uint8_t, 768>& rgb = found.emplace();
            // `first` is a colour index and each colour takes three bytes: a record with `first`
            // 10 fills from byte 30. Data running past colour 255 is dropped.
            for (size_t i = 0; i < r.data.size() && r.first * 3 + i < rgb.size(); ++i) {
                rgb[r.first * 3 + i] = r.data[i];
            }
        }
    }
    return found;
}

// A palette for a package without one, so that its pictures still show.
std::array<uint8_t, 768> grey_ramp() {
    std::array<uint8_t, 768> grey{};
    // Three equal bytes per colour: bytes 0 to 2 are 0, bytes 3 to 5 are 1, and bytes 765 to 767
    // are 255.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i / 3);
    return grey;
}

// The manifest entry of a directive line: "directive" and "number" when
// they write the line again byte for byte, else the line as it is.
json directive_entry(const std::string& text) {
    std::string keyword;
    int32_t n = 0;
    json entry = json::object();
    // Parsing alone is not enough: a line such as \pal05, if read as 5, would be written back as
    // \pal5, so it is kept whole under "line".
    if (loader_directive(text, keyword, n) && text == "\\" + keyword + std::to_string(n)) {
        entry["directive"] = keyword;
        entry["number"] = n;
    } else {
        entry["line"] = cp932_to_utf8(text);
    }
    return entry;
}

// Counts the items of one kind against the player's limit.
struct Cap {
    const char* what;
    int limit;
    // Refers to the count in the report, so the report must outlive the Cap. take() only tests it;
    // the caller raises it once the item has been written.
    int& kept;
    int left_out = 0;

    bool take() {
        if (kept < limit) return true;
        ++left_out;
        return false;
    }
    void warn(std::vector<std::string>& warnings) const {
        if (left_out == 0) return;
        warnings.push_back("stopped at " + std::to_string(limit) + " " + what +
                           ", the most the player holds; " + std::to_string(left_out) +
                           " more left out");
    }
};

std::string tag(size_t section, size_t record) {
    char buf[48];
    // Section 3, record 12 gives "003-12". Larger numbers widen the field instead of being cut,
    // and two 20-digit numbers still fit in the buffer.
    std::snprintf(buf, sizeof buf, "%03zu-%02zu", section, record);
    return buf;
}

}  // namespace

UnpackReport unpack_package(PackageSource& source, OutputSet& out, const UnpackOptions& options) {
    UnpackReport report;
    const PackageImage& image = source.image();
    // The pictures' palette: the one asked for, which must exist, or palette
    // 0, or a grey ramp that a warning names.
    const std::optional<std::array<uint8_t, 768>> chosen =
        chosen_palette(source, options.palette.value_or(0));
    // Thrown before anything is written, so a wrong palette number leaves no partial output.
    if (!chosen && options.palette)
        throw PackageReadError("the package has no palette " + std::to_string(*options.palette));
    const std::array<uint8_t, 768> palette = chosen.value_or(grey_ramp());
    Cap pictures{"pictures", PICTURE_SLOTS, report.pictures};
    Cap palettes{"palettes", PALETTE_SLOTS, report.palettes};
    Cap sounds{"sounds", SOUND_SLOTS, report.sounds};
    json sections = json::array();
    // Each section line gives one manifest entry, in order, even when its section can't be read:
    // such an entry has its name, and its condition if any, but no contents.
    for (size_t k = 0; k < image.lines.size(); ++k) {
        const SectionLine& line = image.lines[k];
        json entry = json::object();
        if (is_directive_text(line.text)) entry = directive_entry(line.text);
        if (!line.condition.empty()) entry["condition"] = cp932_to_utf8(line.condition);
        if (is_directive_text(line.text)) {
            sections.push_back(entry);
            continue;
        }
        entry["name"] = cp932_to_utf8(line.text);
        std::string why;
        std::optional<Bytes> section = source.section(k, &why);
        if (!section) {
            report.warnings.push_back(why);
            sections.push_back(entry);
            continue;
        }
        if (auto nak = parse_nak_section(*section)) {
            // The raw section is released before its records are decoded, to keep memory low. This
            // relies on the parsed records owning their bytes.
            section.reset();
            json records = json::array();
            for (size_t r = 0; r < nak->size(); ++r) {
                const NakRecord& rec = (*nak)[r];
                if (rec.kind == NakRecord::PALETTE) {
                    if (!palettes.take()) continue;
                    // File names use the record's index in its section, not a running count, so
                    // records left out by a cap leave gaps and the other names do not shift.
                    std::string f = "pal-" + tag(k, r) + ".pal";
                    out.write(f, rec.data, "palette");
                    records.push_back({{"palette", f}, {"first", rec.first}});
                    ++report.palettes;
                    continue;
                }
                if (!pictures.take()) continue;
                std::string cg = "pic-" + tag(k, r) + ".cg";
                std::string png = "pic-" + tag(k, r) + ".png";
                // The stream is written even when the manifest ends up naming the PNG, so the
                // original bytes are at hand for each picture kept.
                out.write(cg, rec.data, "CG stream");
                // The count is still 0 only at the first picture kept, so the warning appears
                // once, and not at all in a package without pictures. A missing palette that was
                // asked for has already thrown.
                if (!chosen && report.pictures == 0)
                    report.warnings.push_back(
                        "the package has no palette 0: the pictures' PNGs show a grey ramp");
                PictureFile pic = picture_image(rec.data, palette);
                out.write(png, encode_indexed_png(pic.image), "PNG file");
                json entry_record = {{"type", rec.type}};
                if (pic.exact) {
                    entry_record["picture"] = png;
                    entry_record["param"] = cg_parameter(rec.data.data(), rec.data.size());
                } else {
                    entry_record["cg"] = cg;
                }
                records.push_back(entry_record);
                ++report.pictures;
            }
            entry["nak"] = records;
        } else if (auto pkn = parse_pkn_section(*section)) {
            section.reset();
            json records = json::array();
            for (size_t r = 0; r < pkn->size(); ++r) {
                const PknRecord& rec = (*pkn)[r];
                if (!sounds.take()) continue;
                MonoSound sound;
                // The rate comes from the options; nothing in the record is consulted for it.
                sound.rate = options.rate;
                std::string wav = "snd-" + tag(k, r) + ".wav";
                // An odd type marks ADPCM. The manifest names the stored codes, so a rebuild need
                // not encode them again; the WAV is there for listening.
                if (rec.type & 1) {
                    std::string codes = "snd-" + tag(k, r) + ".adpcm";
                    out.write(codes, rec.data, "sound");
                    sound.samples = adpcm_expand(rec.data);
                    records.push_back({{"data", codes}, {"type", rec.type}});
                } else {
                    // Flipping the top bit turns signed samples into the unsigned ones a WAV
                    // holds: 0x00 becomes 0x80, silence, and 0xFF, which is -1, becomes 0x7F.
                    for (uint8_t s : rec.data) sound.samples.push_back(s ^ 0x80);
                    records.push_back({{"wav", wav}, {"type", rec.type}});
                }
                out.write(wav, write_wav(sound), "WAV file");
                ++report.sounds;
            }
            entry["pkn"] = records;
        } else {
            // Here the raw section has not been released, since both parsers turned it down, and
            // it is written out unchanged.
            std::string f = "sec-" + tag(k, 0) + ".bin";
            out.write(f, *section, "section file");
            entry["file"] = f;
            report.warnings.push_back("section " + cp932_to_utf8(line.text) +
                                      " is neither a NAK nor a PKN section; kept as it is");
        }
        sections.push_back(entry);
    }
    pictures.warn(report.warnings);
    palettes.warn(report.warnings);
    sounds.warn(report.warnings);
    // The manifest names this copy, which holds the script's exact bytes; the UTF-8 one is a
    // converted copy that the manifest does not mention.
    out.write("script.cp932.txt", Bytes(image.script.begin(), image.script.end()), "script");
    std::string utf8 = cp932_to_utf8(image.script);
    out.write("script.utf8.txt", Bytes(utf8.begin(), utf8.end()), "script");
    json names = json::array();
    for (const std::string& n : image.names) names.push_back(cp932_to_utf8(n));
    report.manifest = {{"layout", image.qls ? "qls" : "plain"},
                       {"header", cp932_to_utf8(image.header)},
                       {"sections", sections},
                       {"names", names},
                       {"script", "script.cp932.txt"},
                       {"script_encoding", "cp932"}};
    // With `replace`, bytes that are not valid UTF-8 become replacement characters; the default
    // handler would throw here, after all the other files were written.
    std::string text = report.manifest.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    out.write("manifest.json", Bytes(text.begin(), text.end()), "manifest");
    return report;
}
