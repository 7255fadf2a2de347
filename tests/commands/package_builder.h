// Writes small plain-layout packages and their section files for the
// whole-program tests: pictures and palettes in a NAK section, sounds in a
// PKN section, the text part with its section and name lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace package_builder {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A CG: colour tables A = 0..15 and B = 16..31, the given first-band
// instructions, four more band ends and the parameter word.
inline Bytes cg(const Bytes& band, uint16_t parameter) {
    Bytes s;
    for (int i = 0; i < 32; ++i) s.push_back(static_cast<uint8_t>(i));
    s.insert(s.end(), band.begin(), band.end());
    for (int i = 0; i < 5; ++i) s.push_back(0xFF);
    put16(s, parameter);
    return s;
}

struct NakItem {
    bool palette;
    Bytes data;
    int first = 0;  // palettes: first entry
};

inline Bytes nak_section(const std::vector<NakItem>& items) {
    Bytes b = {'N', 'A', 'K', 0, 0, 0, 0, 0};
    b.resize(b.size() + 32);
    put16(b, 0);  // no W block
    for (const NakItem& item : items) {
        if (item.palette) {
            b.push_back(0);
            put16(b, 0);
            put16(b, static_cast<uint32_t>(item.first * 3));
            put16(b, static_cast<uint32_t>(item.data.size()));
        } else {
            b.push_back(1);
            put16(b, 0);
            put16(b, static_cast<uint32_t>(item.data.size()));
            b.resize(b.size() + 8);
        }
        b.insert(b.end(), item.data.begin(), item.data.end());
    }
    return b;
}

// Uncompressed signed 8-bit sounds.
inline Bytes pkn_section(const std::vector<Bytes>& sounds) {
    Bytes b = {'P', 'K', 'N', 0, 0, 0, 0, 0};
    b.resize(b.size() + 32);
    for (const Bytes& s : sounds) {
        b.push_back(0);
        b.resize(b.size() + 18);
        put32(b, static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

inline void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
inline void write(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The text part of a plain-layout package. Lines are given without CR LF.
inline std::string package_text(const std::vector<std::string>& section_lines,
                                const std::vector<std::string>& names, const std::string& script,
                                const std::string& version = "1.31") {
    std::string t = "QLORN " + version + "\r\n.\r\n";
    for (const std::string& line : section_lines) t += line + "\r\n";
    t += ".\r\n";
    for (const std::string& name : names) t += name + "\r\n";
    t += ".\r\n" + script;
    return t;
}

}  // namespace package_builder
