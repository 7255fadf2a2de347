/*
 * Reads NAK sections (pictures and palettes) and PKN sections (sounds) into one shared buffer and
 * records where each item lies. load_section picks the reader by the header; the reader appends
 * each record at the fill level and gives it the next number from loader.counters. Room must be
 * made with grow_section_buffer before an item's address is taken, since growing can move the
 * buffer. The caller's fill level moves only when the whole section has loaded, while the counters
 * advance record by record.
 */
#include "package/sections.h"

#include <cstring>
#include <new>

#include "package/loader.h"
#include "sound/sound.h"
#include "text/cp932.h"

SectionState sections;

namespace {

// Reads a section within its declared length: every read first checks that
// the bytes lie inside the section, so a record that claims more than is
// left fails instead of reading the next section or past the file.
struct SectionReader {
    std::FILE* file;
    // Bytes of the section not yet consumed; it goes down before the file is touched, so a short
    // read still counts in full.
    int64_t left;

    // 64 bits wide, so that a 32-bit length from the file arrives as a positive number and sums
    // such as 8 + a cannot wrap.
    bool fits(int64_t n) const { return n >= 0 && n <= left; }
    bool read(void* to, int64_t n) {
        if (!fits(n)) return false;
        left -= n;
        return n == 0 || std::fread(to, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n);
    }
    bool skip(int64_t n) {
        if (!fits(n)) return false;
        left -= n;
        return fseeko(file, n, SEEK_CUR) == 0;
    }
    bool u16(uint32_t& v) {
        uint8_t b[2];
        if (!read(b, 2)) return false;
        v = b[0] | (b[1] << 8);
        return true;
    }
    bool u32(uint32_t& v) {
        uint8_t b[4];
        if (!read(b, 4)) return false;
        // The top byte is widened as unsigned because 0x80 or more shifted by 24 does not fit a
        // signed int.
        v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
};

std::string number(int64_t v) {
    return std::to_string(v);
}

// NO_MEMORY arrives with its message already set by grow_section_buffer; for ABNORMAL,
// load_section writes it.
enum Outcome { LOADED, ABNORMAL, UNSUPPORTED, NO_MEMORY };

// Pads an item of odd length with one zero byte; returns the padded length.
uint32_t pad_item(uint32_t fill, uint32_t length) {
    // An item of 5 bytes at fill 10 gets a zero at 15 and returns 6, so the next starts at 16. The
    // callers ask for length + 1 bytes to leave room for this.
    if (length & 1) sections.buffer[fill + length] = 0;
    return length + (length & 1);
}

Outcome load_nak(SectionReader& in, uint32_t& fill) {
    uint32_t w;
    if (!in.skip(32) || !in.u16(w) || !in.skip(w)) return ABNORMAL;
    SectionCounters& c = loader.counters;
    while (in.left > 0) {
        uint8_t type = 255;
        // A failed read falls into the unsupported branch below.
        if (!in.read(&type, 1)) type = 255;
        if (type >= 1 && type <= 3) {
            uint32_t a, b;
            // b is checked against the bytes left before any memory is requested for it.
            if (!in.u16(a) || !in.u16(b) || !in.skip(8 + int64_t(a)) || !in.fits(b)) {
                return ABNORMAL;
            }
            // After the last slot is filled the counter equals the table size, so one more record
            // is refused here, before anything is written.
            if (c.next_picture < 0 || c.next_picture >= PICTURE_SLOTS) return ABNORMAL;
            if (!grow_section_buffer(fill, uint64_t(b) + 1)) return NO_MEMORY;
            if (!in.read(sections.buffer.data() + fill, b)) return ABNORMAL;
            PictureEntry& e = sections.PictureIndex[c.next_picture];
            e.offset = fill;
            e.length = b;
            e.present = 1;
            fill += pad_item(fill, b);
            ++c.next_picture;
        } else if (type == 0) {
            uint32_t x, first, d;
            if (!in.u16(x) || !in.u16(first) || !in.u16(d) || !in.skip(x) || !in.fits(d)) {
                return ABNORMAL;
            }
            if (c.next_palette < 0 || c.next_palette >= PALETTE_SLOTS) return ABNORMAL;
            if (!grow_section_buffer(fill, uint64_t(d) + 1)) return NO_MEMORY;
            if (!in.read(sections.buffer.data() + fill, d)) return ABNORMAL;
            PaletteEntry& e = sections.PaletteIndex[c.next_palette];
            e.offset = fill;
            // The stored value counts three per entry: 30 becomes entry 10.
            e.first = static_cast<uint16_t>(first / 3);
            e.length = static_cast<uint16_t>(d);
            e.present = 1;
            fill += pad_item(fill, d);
            ++c.next_palette;
        } else {
            return UNSUPPORTED;
        }
    }
    return LOADED;
}

Outcome load_pkn(SectionReader& in, uint32_t& fill, const std::string& name) {
    if (!in.skip(32)) return ABNORMAL;
    SectionCounters& c = loader.counters;
    while (in.left > 0) {
        uint8_t type = 255;
        if (!in.read(&type, 1)) type = 255;
        if (type > 3) {
            section_failure(cp932_to_utf8(name) + "に対応していないフォーマットが含まれています\n");
            return UNSUPPORTED;
        }
        uint32_t l;
        if (!in.skip(18) || !in.u32(l) || !in.fits(l)) return ABNORMAL;
        if (c.next_sound < 0 || c.next_sound >= SOUND_SLOTS) return ABNORMAL;
        uint32_t length;
        // Odd types hold packed codes that decode to two bytes each: l = 100 gives 200 samples.
        // The room is worked out in 64 bits so that doubling cannot wrap the request.
        if (type & 1) {
            length = 2 * l;
            if (!grow_section_buffer(fill, 2 * uint64_t(l) + 1)) return NO_MEMORY;
            // The stored codes go to the upper half; the decoder expands
            // them over the whole room, never overtaking its source.
            std::vector<uint8_t> codes(l);
            if (!in.read(codes.data(), l)) return ABNORMAL;
            if (l > 0) {  // an empty vector's data() may be null
                std::memcpy(sections.buffer.data() + fill + l, codes.data(), l);
                adpcm_decode(codes.data(), sections.buffer.data() + fill, l);
            }
        } else {
            length = l;
            if (!grow_section_buffer(fill, uint64_t(l) + 1)) return NO_MEMORY;
            if (!in.read(sections.buffer.data() + fill, l)) return ABNORMAL;
        }
        uint8_t* samples = sections.buffer.data() + fill;
        // Flipping the top bit switches between signed and unsigned 8-bit samples, for stored and
        // decoded sounds alike: 0x00 becomes 0x80.
        for (uint32_t i = 0; i < length; ++i) samples[i] ^= 0x80;
        SoundEntry& e = sections.SoundIndex[c.next_sound];
        e.offset = fill;
        e.length = length;
        // read_package zeroes these marks at its start, so they tell which sounds the current load
        // brought in.
        sections.sounds_loaded[c.next_sound] = 1;
        fill += pad_item(fill, length);
        ++c.next_sound;
    }
    return LOADED;
}

}  // namespace

// Measures by seeking to the end and back, so on success the position is unchanged. Returns -1
// when a seek or tell fails.
int64_t file_bytes_left(std::FILE* file) {
    off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
    off_t end = ftello(file);
    if (fseeko(file, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

// Replaces any earlier message, so code that has already set a specific one must return without
// calling this again.
void section_failure(const std::string& text_utf8) {
    loader.failure = {text_utf8, false};
}

// The counters are read at the time of the call and so show the numbers the failing record would
// have taken.
std::string abnormal_section_message(const std::string& name_cp932) {
    const SectionCounters& c = loader.counters;
    return cp932_to_utf8(name_cp932) + "が異常です(pal" + number(c.next_palette) + ":cg" +
           number(c.next_picture) + ":pcm" + number(c.next_sound) + ")";
}

// Only the marks are cleared; offsets and buffer bytes stay until new items overwrite them.
void clear_section_slots() {
    for (PictureEntry& e : sections.PictureIndex) e.present = 0;
    for (PaletteEntry& e : sections.PaletteIndex) e.present = 0;
}

int grow_section_buffer(uint32_t fill, uint64_t need) {
    uint64_t size = uint64_t(fill) + need + 15;
    if (sections.buffer_created && uint64_t(fill) + need + 16 <= sections.buffer.size()) return 1;
    bool ok = size <= SECTION_ALLOCATION_LIMIT;
    if (ok) {
        try {
            if (!sections.buffer_created) {
                sections.buffer.assign(static_cast<size_t>(size), 0);
            } else {
                // Never shrinks: the early return was not taken, so the buffer holds at most
                // `size` bytes. With fill 100 and need 51, `size` is 166.
                sections.buffer.resize(static_cast<size_t>(size), 0);
            }
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        // Gives up the whole buffer, earlier items included; the next call creates it anew.
        sections.buffer.clear();
        sections.buffer.shrink_to_fit();
        sections.buffer_created = false;
        section_failure("Cannot allocate memory (" + number(static_cast<int64_t>(size)) + ")\n");
        return 0;
    }
    sections.buffer_created = true;
    return 1;
}

int load_section(const std::string& name, std::FILE* file, int64_t length, uint32_t& fill) {
    int64_t available = file_bytes_left(file);
    // Length 0 means the rest of the file, which is how a separate section file is passed.
    if (length == 0) length = available;
    uint32_t local_fill = fill;
    SectionReader in{file, length};
    uint8_t header[8] = {};
    Outcome outcome = ABNORMAL;
    // The header read also refuses a section shorter than 8 bytes. Only three of the eight are
    // compared, but the readers continue after all eight.
    if (available >= 0 && length <= available && in.read(header, 8)) {
        if (std::memcmp(header, "NAK", 3) == 0) {
            outcome = load_nak(in, local_fill);
        } else if (std::memcmp(header, "PKN", 3) == 0) {
            outcome = load_pkn(in, local_fill, name);
            if (outcome == UNSUPPORTED) return 0;  // its message is shown
        }
    }
    switch (outcome) {
        case LOADED:
            fill = local_fill;
            return 1;
        case ABNORMAL:
            section_failure(abnormal_section_message(name));
            return 0;
        case UNSUPPORTED:
            section_failure("対応していないフォーマットが含まれています");
            return 0;
        case NO_MEMORY:
            return 0;
    }
    return 0;
}
