// Package sections: the section data buffer and the picture, palette and
// sound index tables.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

constexpr int PICTURE_SLOTS = 1024;
constexpr int PALETTE_SLOTS = 256;
constexpr int SOUND_SLOTS = 64;

struct PictureEntry {
    uint8_t present = 0;
    uint32_t offset = 0;
    uint32_t length = 0;  // stream bytes, so the decoder knows where the stream ends
};

struct PaletteEntry {
    uint8_t present = 0;
    uint32_t offset = 0;
    uint16_t first = 0;
    uint16_t length = 0;
};

struct SoundEntry {
    uint32_t offset = 0;
    uint32_t length = 0;
};

struct SectionState {
    std::vector<uint8_t> buffer;  // the section data buffer; size() is its capacity
    bool buffer_created = false;
    std::array<PictureEntry, PICTURE_SLOTS> PictureIndex{};
    std::array<PaletteEntry, PALETTE_SLOTS> PaletteIndex{};
    std::array<SoundEntry, SOUND_SLOTS> SoundIndex{};
    // Sound slots filled by the package load in progress or last finished.
    std::array<uint8_t, SOUND_SLOTS> sounds_loaded{};
};

extern SectionState sections;

// Largest section data buffer and package text the loader allocates; a
// larger request fails as an allocation failure does.
constexpr uint64_t SECTION_ALLOCATION_LIMIT = 256u << 20;

enum class PackageLayout { PLAIN, QLS };

// Handles one line of a package's section list (the line without its CR):
// condition, directive or section entry. In the QLS layout `package` stands
// at the next section record. 1 done, 0 failed (the failure is recorded).
int handle_section_line(std::string_view line, PackageLayout layout, std::FILE* package);

// Evaluates the condition at the start of a section line against the input
// options and sets `body` to where the directive or section name begins
// (after the optional ':'). Returns whether every condition item holds.
bool section_condition(std::string_view line, size_t& body);

// Reads one section from `file` (at its first byte) into the section data
// buffer and indexes its items. `length` 0 means up to the end of the file.
// `name` is used in messages. On success `fill` is advanced and 1 returned;
// 0 after recording the failure.
int load_section(const std::string& name, std::FILE* file, int64_t length, uint32_t& fill);

// 1 when at least `need` bytes are available at offset `fill`, 0 after
// recording the failure.
int grow_section_buffer(uint32_t fill, uint64_t need);

// Bytes from the current position of `file` to its end, or -1.
int64_t file_bytes_left(std::FILE* file);

// Marks every picture and palette slot as absent.
void clear_section_slots();

// Records why the load fails (the message the player shows).
void section_failure(const std::string& text_utf8);

// "%sが異常です(pal%d:cg%d:pcm%d)" with the current next-numbers.
std::string abnormal_section_message(const std::string& name_cp932);
