/*
 * Describes the package load that has just run, as a JSON object or as one line of failure text.
 * Apart from the flags passed in, both functions read the shared loader and headless state, so
 * call them before another load or a reset changes it.
 */
#include "apps/qlstool/package_report.h"

#include "package/loader.h"
#include "package/package_paths.h"
#include "package/sections.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_report.h"
#include "platform/headless/sha256.h"
#include "text/cp932.h"
#include "text/message_english.h"

nlohmann::json package_report(bool ok) {
    using nlohmann::json;
    json names = json::array();
    for (int i = 0; i < loader.package_name_count; ++i) {
        names.push_back(cp932_to_utf8(loader.PackageNameTable[i]));
    }
    json pictures = json::array();
    // Empty slots are left out, so "number" carries the slot index, which the position in the
    // array does not.
    for (int n = 0; n < PICTURE_SLOTS; ++n) {
        const PictureEntry& e = sections.PictureIndex[n];
        if (e.present) pictures.push_back({{"number", n}, {"offset", e.offset}});
    }
    json palettes = json::array();
    for (int n = 0; n < PALETTE_SLOTS; ++n) {
        const PaletteEntry& e = sections.PaletteIndex[n];
        if (e.present) {
            palettes.push_back(
                {{"number", n}, {"offset", e.offset}, {"first", e.first}, {"length", e.length}});
        }
    }
    const uint8_t* buffer = sections.buffer.data();
    // The hash covers the first fill bytes, cut to the buffer's size so that it cannot read past
    // the end; the "fill" counter below is reported uncut.
    uint64_t fill = loader.counters.fill;
    if (fill > sections.buffer.size()) fill = sections.buffer.size();
    json sounds = json::array();
    for (int n = 0; n < SOUND_SLOTS; ++n) {
        const SoundEntry& e = sections.SoundIndex[n];
        if (!sections.sounds_loaded[n]) continue;
        // Adding in 64 bits keeps a large 32-bit offset and length from wrapping to a small sum.
        // An entry that reaches past the buffer is still listed, with an empty hash.
        bool inside = uint64_t(e.offset) + e.length <= sections.buffer.size();
        sounds.push_back({{"number", n},
                          {"offset", e.offset},
                          {"length", e.length},
                          {"sha256", inside ? sha256_hex(buffer + e.offset, e.length) : ""}});
    }
    const SectionCounters& c = loader.counters;
    return {{"ok", ok},
            {"package_name", path_to_utf8(loader.package_name)},
            {"version", loader.version},
            {"names", names},
            {"title", cp932_to_utf8(loader.window_title)},
            {"counters",
             {{"pictures", c.next_picture},
              {"sounds", c.next_sound},
              {"palettes", c.next_palette},
              {"fill", c.fill}}},
            {"pictures", pictures},
            {"palettes", palettes},
            {"sounds", sounds},
            {"buffer_sha256", sha256_hex(buffer, static_cast<size_t>(fill))},
            {"words", loader.script_words},
            {"messages", recorded_messages_json()}};
}

std::string load_failure_text(bool english) {
    if (headless.messages.empty()) return "the package did not load";
    std::string text = headless.messages.back().text;
    if (english) text = with_english(text);
    // Which file the name found, when the message does not say it.
    const std::string opened = path_to_utf8(loader.package_name);
    // With a.qls opened, "bad header" becomes "a.qls: bad header"; a text that already contains
    // the name stays as it is.
    if (!opened.empty() && text.find(opened) == std::string::npos) text = opened + ": " + text;
    return text;
}
