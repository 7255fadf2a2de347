// Writing a package's parts out as files, with the manifest that rebuilds
// the package.
#include <array>
#include <regex>

#include "authoring/adpcm_encoder.h"
#include "authoring/cg_encode.h"
#include "authoring/file_bytes.h"
#include "authoring/manifest.h"
#include "authoring/package_reader.h"
#include "authoring/png_io.h"
#include "authoring/wav.h"
#include "package/sections.h"
#include "picture/cg.h"
#include "picture/frame_buffer.h"
#include "text/cp932.h"

using nlohmann::json;

namespace {

void write_bytes(const std::filesystem::path& p, const Bytes& data) {
    if (!write_file(p.string(), data.data(), data.size())) {
        throw ManifestError("cannot write " + p.string());
    }
}

// A picture decoded at (0, 0) on a background of 0 and one of 0xFF: the
// pixels that agree are the ones the stream determines.
struct Decoded {
    std::vector<uint8_t> dark, light;
    int result = 0;

    bool operator==(const Decoded& o) const {
        return dark == o.dark && light == o.light && result == o.result;
    }
};

Decoded decode_both(const Bytes& stream) {
    Decoded d;
    d.dark.assign(FB_BYTES, 0);
    d.light.assign(FB_BYTES, 0xFF);
    uint8_t* saved = frame_buffer;
    uint32_t saved_bytes = frame_buffer_bytes;
    frame_buffer_bytes = FB_BYTES;
    frame_buffer = d.dark.data();
    d.result = cg_decode(0, 0, stream.data(), stream.size());
    frame_buffer = d.light.data();
    cg_decode(0, 0, stream.data(), stream.size());
    frame_buffer = saved;
    frame_buffer_bytes = saved_bytes;
    return d;
}

struct PictureFile {
    IndexedImage image;
    bool exact = false;  // encoding the image gives back the same picture
};

PictureFile picture_image(const Bytes& stream, const std::array<uint8_t, 768>& palette) {
    Decoded d = decode_both(stream);
    uint32_t width = 0, height = 0;
    std::array<bool, 256> used{};
    bool any_transparent = false;
    for (uint32_t i = 0; i < FB_BYTES; ++i) {
        if (d.dark[i] != d.light[i]) continue;
        used[d.dark[i]] = true;
        width = std::max(width, i % FB_PITCH + 1);
        height = std::max(height, i / FB_PITCH + 1);
    }
    PictureFile out;
    IndexedImage& img = out.image;
    img.width = std::max(width, 1u);
    img.height = std::max(height, 1u);
    img.palette = palette;
    img.colours = 256;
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
    if (any_transparent && clear >= 0) img.alpha[clear] = 0;
    if (any_transparent && clear < 0) return out;  // 256 colours and holes: not as a PNG
    try {
        Bytes again =
            cg_encode(img, static_cast<uint16_t>(cg_parameter(stream.data(), stream.size())));
        out.exact = decode_both(again) == d;
    } catch (const std::exception&) {
        out.exact = false;
    }
    return out;
}

// The colours of palette `number` as a load without options numbers them,
// or nothing when the package has no such palette.
std::optional<std::array<uint8_t, 768>> chosen_palette(const PackageImage& image, int number) {
    std::optional<std::array<uint8_t, 768>> found;
    int32_t next = 0;
    static const std::regex pal_directive(R"(\\pal(-?[0-9]{1,9}).*)");
    for (const SectionLine& line : image.lines) {
        std::string text = line.condition.empty() ? line.text : line.condition + ":" + line.text;
        size_t body = 0;
        if (!section_condition(text, body)) continue;
        std::smatch m;
        if (std::regex_match(line.text, m, pal_directive)) next = std::stoi(m[1].str());
        if (!line.section) continue;
        auto records = parse_nak_section(*line.section);
        if (!records) continue;
        for (const NakRecord& r : *records) {
            if (r.kind != NakRecord::PALETTE) continue;
            if (next++ != number) continue;
            std::array<uint8_t, 768>& rgb = found.emplace();
            for (size_t k = 0; k < r.data.size() && r.first * 3 + k < rgb.size(); ++k) {
                rgb[r.first * 3 + k] = r.data[k];
            }
        }
    }
    return found;
}

// A palette for a package without one, so that its pictures still show.
std::array<uint8_t, 768> grey_ramp() {
    std::array<uint8_t, 768> grey{};
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i / 3);
    return grey;
}

std::string tag(size_t section, size_t record) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%03zu-%02zu", section, record);
    return buf;
}

}  // namespace

UnpackReport unpack_image(const PackageImage& image, const std::filesystem::path& dir,
                          const UnpackOptions& options) {
    UnpackReport report;
    // The pictures' palette: the one asked for, which must exist, or palette
    // 0, or a grey ramp that a warning names.
    const std::optional<std::array<uint8_t, 768>> chosen =
        chosen_palette(image, options.palette.value_or(0));
    if (!chosen && options.palette)
        throw ManifestError("the package has no palette " + std::to_string(*options.palette));
    const std::array<uint8_t, 768> palette = chosen.value_or(grey_ramp());
    std::filesystem::create_directories(dir);
    json sections = json::array();
    static const std::regex directive(R"(\\(cg|pcm|pal)(-?[0-9]+))");
    for (size_t k = 0; k < image.lines.size(); ++k) {
        const SectionLine& line = image.lines[k];
        json entry = json::object();
        if (!line.condition.empty()) entry["condition"] = cp932_to_utf8(line.condition);
        std::smatch m;
        if (is_directive_text(line.text)) {
            if (std::regex_match(line.text, m, directive) && m[2].length() < 10) {
                entry["directive"] = m[1].str();
                entry["number"] = std::stol(m[2].str());
            } else {
                entry["line"] = cp932_to_utf8(line.text);
            }
            sections.push_back(entry);
            continue;
        }
        entry["name"] = cp932_to_utf8(line.text);
        if (!line.section) {
            report.warnings.push_back("section " + cp932_to_utf8(line.text) + " not found");
            sections.push_back(entry);
            continue;
        }
        if (auto nak = parse_nak_section(*line.section)) {
            json records = json::array();
            for (size_t r = 0; r < nak->size(); ++r) {
                const NakRecord& rec = (*nak)[r];
                if (rec.kind == NakRecord::PALETTE) {
                    std::string f = "pal-" + tag(k, r) + ".pal";
                    write_bytes(dir / f, rec.data);
                    records.push_back({{"palette", f}, {"first", rec.first}});
                    ++report.palettes;
                    continue;
                }
                std::string cg = "pic-" + tag(k, r) + ".cg";
                std::string png = "pic-" + tag(k, r) + ".png";
                write_bytes(dir / cg, rec.data);
                if (!chosen && report.pictures == 0)
                    report.warnings.push_back(
                        "the package has no palette 0: the pictures' PNGs show a grey ramp");
                PictureFile pic = picture_image(rec.data, palette);
                write_indexed_png((dir / png).string(), pic.image);
                json out = {{"type", rec.type}};
                if (pic.exact) {
                    out["picture"] = png;
                    out["param"] = cg_parameter(rec.data.data(), rec.data.size());
                } else {
                    out["cg"] = cg;
                }
                records.push_back(out);
                ++report.pictures;
            }
            entry["nak"] = records;
        } else if (auto pkn = parse_pkn_section(*line.section)) {
            json records = json::array();
            for (size_t r = 0; r < pkn->size(); ++r) {
                const PknRecord& rec = (*pkn)[r];
                MonoSound sound;
                sound.rate = options.rate;
                std::string wav = "snd-" + tag(k, r) + ".wav";
                if (rec.type & 1) {
                    std::string codes = "snd-" + tag(k, r) + ".adpcm";
                    write_bytes(dir / codes, rec.data);
                    sound.samples = adpcm_expand(rec.data);
                    records.push_back({{"data", codes}, {"type", rec.type}});
                } else {
                    for (uint8_t s : rec.data) sound.samples.push_back(s ^ 0x80);
                    records.push_back({{"wav", wav}, {"type", rec.type}});
                }
                write_bytes(dir / wav, write_wav(sound));
                ++report.sounds;
            }
            entry["pkn"] = records;
        } else {
            std::string f = "sec-" + tag(k, 0) + ".bin";
            write_bytes(dir / f, *line.section);
            entry["file"] = f;
            report.warnings.push_back("section " + cp932_to_utf8(line.text) +
                                      " is neither a NAK nor a PKN section; kept as it is");
        }
        sections.push_back(entry);
    }
    write_bytes(dir / "script.cp932.txt", Bytes(image.script.begin(), image.script.end()));
    std::string utf8 = cp932_to_utf8(image.script);
    write_bytes(dir / "script.utf8.txt", Bytes(utf8.begin(), utf8.end()));
    json names = json::array();
    for (const std::string& n : image.names) names.push_back(cp932_to_utf8(n));
    report.manifest = {{"layout", image.qls ? "qls" : "plain"},
                       {"header", cp932_to_utf8(image.header)},
                       {"sections", sections},
                       {"names", names},
                       {"script", "script.cp932.txt"},
                       {"script_encoding", "cp932"}};
    std::string text = report.manifest.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    write_bytes(dir / "manifest.json", Bytes(text.begin(), text.end()));
    return report;
}
