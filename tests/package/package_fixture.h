// Packages written into a fresh temporary directory for each test, and the
// loader, section and headless state put back to their start values.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/package_writer.h"
#include "config/settings.h"
#include "interpreter/package_load.h"
#include "package/sections.h"
#include "platform/headless/headless.h"
#include "shell/input_options.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

class PackageTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        reset_headless_engine();
    }

    // Writes the package (and in the plain layout its section files).
    void write_package(const std::string& name, const PackageImage& image) const {
        write(name, build_package(image));
        if (!image.qls) {
            for (auto& [file, bytes] : section_files(image)) write(file, bytes);
        }
    }

    // Clearing the boxes ties last_error to this load; a direct call of load_package keeps the
    // older ones.
    int load(const std::string& name, int mode = LOAD_OPEN) {
        headless.messages.clear();
        return load_package(path(name), mode);
    }

    // The texts of the message boxes shown since the last load.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const RecordedMessage& m : headless.messages) out.push_back(m.text);
        return out;
    }
    // Searches from the newest box back and skips other captions such as that of "Complete!". The
    // result is empty when no error was shown.
    std::string last_error() const {
        for (auto it = headless.messages.rbegin(); it != headless.messages.rend(); ++it) {
            if (it->caption == "Error") return it->text;
        }
        return "";
    }
};

// Takes ints so that values such as 0x80 need no cast; each is reduced to its low 8 bits.
inline Bytes bytes_of(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

inline SectionLine section(const std::string& name, const Bytes& bytes,
                           const std::string& condition = "") {
    return SectionLine{condition, name, bytes};
}

// Without bytes the line has no section data of its own, unlike an empty section.
inline SectionLine directive(const std::string& text, const std::string& condition = "") {
    return SectionLine{condition, text, std::nullopt};
}

inline NakRecord picture(const Bytes& stream, uint8_t type = 1) {
    NakRecord r;
    r.kind = NakRecord::PICTURE;
    r.type = type;
    r.data = stream;
    return r;
}

inline NakRecord palette(uint16_t first, const Bytes& rgb) {
    NakRecord r;
    r.kind = NakRecord::PALETTE;
    r.first = first;
    r.data = rgb;
    return r;
}
