/*
 * Turns a picture, palette or sound number into a pointer and size within the shared section data
 * buffer. Each finder checks the number against its table, then the entry, then hands the stored
 * offset and length to item_in_buffer. The pointers lead straight into that buffer, so they hold
 * only while its storage stays in place.
 */
#include "interpreter/section_items.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "interpreter/interpreter.h"
#include "package/loader.h"
#include "package/sections.h"

namespace {

// Cuts an item to the bytes the section data buffer really holds.
bool item_in_buffer(uint32_t offset, uint64_t length, SectionItem& item) {
    const size_t capacity = sections.buffer.size();
    if (offset >= capacity) return false;
    item.data = sections.buffer.data() + offset;
    // With a capacity of 1000, an offset of 900 and a length of 300, the item gets 100 bytes.
    item.size = static_cast<size_t>(std::min<uint64_t>(length, capacity - offset));
    return true;
}

std::string missing_item_text(const char* kind, int32_t n) {
    // Adding in unsigned arithmetic avoids signed overflow when n is the largest int32_t.
    const int32_t ordinal = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
    char text[512];
    std::snprintf(text, sizeof text,
                  "%d番目(%d枚目)の%sは存在しないか、認識されてません\n\n"
                  "もし存在を認識されてない場合は致命的なバグなので\n作者に知らせてください",
                  n, ordinal, kind);
    return text;
}

}  // namespace

bool find_picture(int32_t n, SectionItem& item) {
    if (n < 0 || n >= PICTURE_SLOTS) return false;
    const PictureEntry& entry = sections.PictureIndex[n];
    if (!entry.present) return false;
    return item_in_buffer(entry.offset, entry.length, item);
}

bool find_palette(int32_t n, SectionItem& item, int& first) {
    if (n < 0 || n >= PALETTE_SLOTS) return false;
    const PaletteEntry& entry = sections.PaletteIndex[n];
    if (!entry.present) return false;
    first = entry.first;
    // A present palette without data still counts as found: the caller gets `first` and an empty
    // item.
    if (entry.length == 0) {
        item = SectionItem{};
        return true;
    }
    return item_in_buffer(entry.offset, entry.length, item);
}

bool find_sound(int32_t n, SectionItem& item) {
    if (n < 0 || n >= SOUND_SLOTS) return false;
    const SoundEntry& entry = sections.SoundIndex[n];
    if (entry.length == 0) return false;
    // Samples that reach past the filled part of the buffer belong to no
    // loaded package any more.
    if (uint64_t{entry.offset} + entry.length > loader.counters.fill) return false;
    if (!item_in_buffer(entry.offset, entry.length, item)) return false;
    // item_in_buffer may have shortened the item; a shortened sound is refused, whereas pictures
    // and palettes are returned cut.
    return item.size == entry.length;
}

void missing_picture_error(int32_t n) {
    fatal_script_error(missing_item_text("ＣＧ", n));
}

void missing_palette_error(int32_t n) {
    fatal_script_error(missing_item_text("パレット", n));
}
