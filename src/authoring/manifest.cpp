/*
 * Turns a JSON manifest into a PackageImage: it checks the fields, reads the files they name,
 * encodes pictures and sounds into records and builds sections from them. A Reader takes the
 * section lines in package order, and its LoaderLimits carries item numbers and buffer use from
 * one line to the next, so that order matters. The layout is settled before the first section
 * because it changes what a section line may hold. A failed check ends in a ManifestError that
 * starts with the place of the value in the manifest. The size of the text part and the syntax of
 * the script are checked last, when the image is otherwise complete.
 */
#include "authoring/manifest.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "authoring/adpcm_encoder.h"
#include "authoring/cg_encode.h"
#include "authoring/directive.h"
#include "authoring/file_bytes.h"
#include "authoring/package_reader.h"
#include "authoring/png_io.h"
#include "authoring/script_compiles.h"
#include "authoring/wav.h"
#include "compiler/compiler.h"
#include "package/loader.h"
#include "package/package_paths.h"
#include "package/sections.h"
#include "text/cp932.h"

using nlohmann::json;

namespace {

// A value's place in the manifest, for messages: "sections[2].pkn[0].rate".
std::string at(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

std::string at(const std::string& parent, size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

// Callers lean on this never returning: after a failed check they go straight on to use the value,
// and a catch block that ends here needs no return.
[[noreturn]] void fail(const std::string& where, const std::string& why) {
    throw ManifestError(where.empty() ? why : where + ": " + why);
}

// Every key of `object` must be one of `allowed`.
void check_keys(const json& object, const std::string& where,
                std::initializer_list<const char*> allowed) {
    for (const auto& item : object.items()) {
        if (std::none_of(allowed.begin(), allowed.end(),
                         [&](const char* k) { return item.key() == k; })) {
            std::string keys;
            for (const char* k : allowed) keys += (keys.empty() ? "" : ", ") + std::string(k);
            fail(at(where, item.key()), "unknown key (the keys here are " + keys + ")");
        }
    }
}

const json& object_at(const json& parent, size_t index, const std::string& where) {
    const json& v = parent[index];
    if (!v.is_object()) fail(where, "must be an object");
    return v;
}

// There is no fallback here: operator[] on a const json needs the key to exist, so callers test
// contains() first.
const json& array_field(const json& object, const char* key, const std::string& where) {
    const json& v = object[key];
    if (!v.is_array()) fail(at(where, key), "must be an array");
    return v;
}

// A missing key gives the fallback, but a key that is present with null is an error, since null is
// not a string.
std::string string_field(const json& object, const char* key, const std::string& where,
                         const std::string& fallback = "") {
    if (!object.contains(key)) return fallback;
    const json& v = object[key];
    if (!v.is_string()) fail(at(where, key), "must be a string");
    return v.get<std::string>();
}

bool flag_field(const json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) return false;
    const json& v = object[key];
    if (!v.is_boolean()) fail(at(where, key), "must be true or false");
    return v.get<bool>();
}

// The fallback is returned without a range check, so it may lie outside lo to hi and stand for
// "not given", as 0 does for "rate", whose range starts at 100. A number written with a fraction
// or exponent, such as 1.0, matches neither integer branch and is refused.
int64_t int_field(const json& object, const char* key, const std::string& where, int64_t fallback,
                  int64_t lo, int64_t hi) {
    if (!object.contains(key)) return fallback;
    const json& v = object[key];
    bool in_range = false;
    if (v.is_number_unsigned()) {
        // JSON reads every whole number from 0 up as unsigned: the lower
        // bound counts here too.
        const uint64_t n = v.get<uint64_t>();
        // Comparing as unsigned keeps a value such as 2^64 - 1 from wrapping to -1 and passing. hi
        // must not be negative, or its cast would become a huge bound.
        in_range = n <= static_cast<uint64_t>(hi) && (lo <= 0 || n >= static_cast<uint64_t>(lo));
    } else if (v.is_number_integer()) {
        int64_t n = v.get<int64_t>();
        in_range = n >= lo && n <= hi;
    }
    if (!in_range) {
        fail(at(where, key),
             "must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return v.get<int64_t>();
}

// CP932 text for one line of the package: it must convert, and it must not
// hold what would end or split the line.
std::string line_text(const std::string& utf8, const std::string& where) {
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the
    // string would stop before it.
    if (utf8.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        fail(where, "holds a line end or a NUL, which would split the package's line");
    // The way back is the test: a character that CP932 lacks does not survive the round trip, so
    // the two strings differ.
    std::string cp = utf8_to_cp932(utf8);
    if (cp932_to_utf8(cp) != utf8) fail(where, "\"" + utf8 + "\" is not CP932 text");
    return cp;
}

// The loader's limits, followed through the section list as a load that
// takes every line would follow them: the largest next-number each counter
// can reach and the bytes the section data buffer would need.
struct LoaderLimits {
    int64_t next_picture = 0, next_sound = 0, next_palette = 0;
    uint64_t fill = 0;

    // A conditional line may be skipped by the loader, so both the old and the new number are
    // possible and the larger is kept. With the counter at 10, a plain \cg4 sets it to 4, while a
    // conditional one leaves 10.
    void directive(const std::string& keyword, int64_t n, bool conditional) {
        // Anything but cg and pcm lands on the palette counter, so callers must have matched the
        // keyword against DIRECTIVES first.
        int64_t& c = keyword == "cg" ? next_picture : keyword == "pcm" ? next_sound : next_palette;
        c = conditional ? std::max(c, n) : n;
    }
    // One item of `length` bytes in the buffer, numbered by `counter`.
    void item(int64_t& counter, int64_t slots, const char* what, uint64_t length,
              const std::string& where) {
        // The counter may equal slots once the last slot is filled; that is an error only when
        // another item follows.
        if (counter >= slots) {
            fail(where, std::string(what) + " number " + std::to_string(counter) +
                            " is past the player's last " + what + " (" +
                            std::to_string(slots - 1) + ")");
        }
        ++counter;
        // The loader keeps room for the item, one byte and 15 more.
        if (fill + length + 16 > SECTION_ALLOCATION_LIMIT) {
            fail(where, "the package's sections would need more than the " +
                            std::to_string(SECTION_ALLOCATION_LIMIT) +
                            " bytes the player's section buffer holds");
        }
        // Items take an even number of bytes: 5 bytes advance the fill by 6, and 6 bytes also by
        // 6. The 16 spare bytes are tested above but not added, so they are needed once, after the
        // last item, and not per item.
        fill += length + (length & 1);
    }
    void nak(const NakRecord& r, const std::string& where) {
        if (r.kind == NakRecord::PICTURE)
            item(next_picture, PICTURE_SLOTS, "picture", r.data.size(), where);
        else
            item(next_palette, PALETTE_SLOTS, "palette", r.data.size(), where);
    }
    // Bit 0 of the type marks ADPCM, where a stored byte expands to two bytes in the buffer: 1000
    // stored bytes count as 2000. Other sounds count at their stored size.
    void pkn(const PknRecord& r, const std::string& where) {
        uint64_t stored = r.data.size();
        item(next_sound, SOUND_SLOTS, "sound", (r.type & 1) ? 2 * stored : stored, where);
    }
};

// The state of one pass over a manifest. Reading a record also advances limits, so a record must
// be read once and in package order, or the numbers stop matching what the loader would assign.
struct Reader {
    std::filesystem::path base;
    ManifestOptions options;
    LoaderLimits limits;
    // True for the QLS layout. It must be set before section_line runs, which uses it to decide
    // whether a section needs content and whether its name has to be a path inside the package's
    // directory.
    bool qls = true;

    // The file named by the string at `where`, relative to the manifest's
    // directory and inside it unless the options allow others.
    Bytes input(const json& name, const std::string& where, const InputKind& kind) const {
        if (!name.is_string() || name.get<std::string>().empty())
            fail(where, "must be a file name");
        std::filesystem::path p(name.get<std::string>());
        // base / p would drop base altogether for an absolute p, hence the first test. The second
        // compares whole path components: "a/../b.png" is refused even though it ends up inside,
        // while "a..b.png" passes.
        if (!options.allow_outside) {
            bool climbs = std::find(p.begin(), p.end(), "..") != p.end();
            if (p.is_absolute() || climbs)
                fail(where, p.string() +
                                " is outside the manifest's directory (--allow-outside "
                                "permits it)");
        }
        try {
            // A FileError carries no manifest position, so it is rethrown through fail, which puts
            // the field in front.
            return read_input((base / p).string(), kind);
        } catch (const FileError& e) {
            fail(where, e.what());
        }
    }

    IndexedImage png(const json& name, const std::string& where) const {
        // Read outside the try block: input already reports its failures with the field's place,
        // and only decoding errors still need it.
        Bytes data = input(name, where, PNG_INPUT);
        try {
            return decode_indexed_png(data.data(), data.size());
        } catch (const PngError& e) {
            fail(where, name.get<std::string>() + ": " + e.what());
        }
    }

    NakRecord nak_record(const json& r, const std::string& where);
    // The records of the array at `key`, each read by `read`.
    template <typename Record>
    std::vector<Record> records(const json& s, const char* key, const std::string& where,
                                Record (Reader::*read)(const json&, const std::string&)) {
        const json& list = array_field(s, key, where);
        std::vector<Record> out;
        // Array order is package order, and each call of read moves the counters in limits, so
        // this loop must not be reordered or repeated.
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string r = at(at(where, key), i);
            out.push_back((this->*read)(object_at(list, i, r), r));
        }
        return out;
    }
    PknRecord pkn_record(const json& r, const std::string& where);
    SectionLine section_line(const json& s, const std::string& where);
};

// Exactly one of `kinds` is a key of `object`; returns it.
const char* one_kind(const json& object, const std::string& where,
                     std::initializer_list<const char*> kinds) {
    // The result points at one of the caller's string literals, so it outlives the initializer
    // list it was found in.
    const char* found = nullptr;
    std::string names;
    for (const char* k : kinds) {
        names += (names.empty() ? "" : ", ") + std::string(k);
        if (!object.contains(k)) continue;
        if (found) fail(where, std::string("has both \"") + found + "\" and \"" + k + "\"");
        found = k;
    }
    if (!found) fail(where, "needs one of " + names);
    return found;
}

// Reads one picture or palette. Whichever kind is used, the finished record passes through
// limits.nak before it is returned, which gives it its number and its room in the buffer.
NakRecord Reader::nak_record(const json& r, const std::string& where) {
    NakRecord out;
    // Keys are checked twice. This list is the union of all kinds, so a misspelt key is reported
    // even when the kind is missing; the narrower lists below refuse a key of another kind, such
    // as "count" beside "palette".
    check_keys(r, where,
               {"picture", "cg", "palette", "palette_png", "param", "type", "first", "count"});
    std::string kind = one_kind(r, where, {"picture", "cg", "palette", "palette_png"});
    if (kind == "palette" || kind == "palette_png") {
        if (kind == "palette")
            check_keys(r, where, {"palette", "first"});
        else
            check_keys(r, where, {"palette_png", "first", "count"});
        out.kind = NakRecord::PALETTE;
        out.type = 0;
        out.first = static_cast<uint16_t>(int_field(r, "first", where, 0, 0, 255));
        if (kind == "palette") {
            out.data = input(r["palette"], at(where, "palette"), PALETTE_INPUT);
            if (out.data.size() % 3 != 0)
                fail(at(where, "palette"), "a palette file holds RGB triples, 3 bytes each");
        } else {
            IndexedImage png_file = png(r["palette_png"], at(where, "palette_png"));
            // A colour count of 0 is taken as the full 256 entries.
            int64_t colours = png_file.colours ? png_file.colours : 256;
            // By default the entries from first to the image's last colour are taken: 16 colours
            // with first 4 give 12, and first 20 gives 0 instead of a negative count. The upper
            // bound 256 - first keeps the loop below inside 256 entries.
            int64_t count = int_field(r, "count", where, std::max<int64_t>(colours - out.first, 0),
                                      0, 256 - out.first);
            // Entries keep their numbers: entry i of the PNG becomes entry i of the package
            // palette, so first skips PNG colours as well as setting the target.
            for (int64_t i = out.first; i < out.first + count; ++i) {
                for (int k = 0; k < 3; ++k) out.data.push_back(png_file.palette[i * 3 + k]);
            }
        }
        // 768 is 256 entries of 3 bytes. A file of 7 colours at first 250 gives 750 + 21 = 771 and
        // is refused as entries 250 to 256. A PNG palette cannot get here, because its count is
        // already bounded.
        if (out.first * 3u + out.data.size() > 768) {
            fail(where, "the palette fills entries " + std::to_string(out.first) + " to " +
                            std::to_string(out.first + out.data.size() / 3 - 1) +
                            "; the last entry is 255");
        }
        limits.nak(out, where);
        return out;
    }
    out.kind = NakRecord::PICTURE;
    if (kind == "cg") {
        check_keys(r, where, {"cg", "type"});
        // Pictures have types 1 to 3 because type 0 marks a palette record in a NAK section.
        out.type = static_cast<uint8_t>(int_field(r, "type", where, 1, 1, 3));
        // The file is taken as already encoded picture data and goes into the record unchanged.
        out.data = input(r["cg"], at(where, "cg"), CG_INPUT);
    } else {
        check_keys(r, where, {"picture", "param", "type"});
        out.type = static_cast<uint8_t>(int_field(r, "type", where, 1, 1, 3));
        uint16_t param = static_cast<uint16_t>(int_field(r, "param", where, 0, 0, 65535));
        IndexedImage image = png(r["picture"], at(where, "picture"));
        try {
            out.data = cg_encode(image, param);
        } catch (const std::exception& e) {
            fail(at(where, "picture"), r["picture"].get<std::string>() + ": " + e.what());
        }
        // The record stores the length of the data in 16 bits, so a longer picture could not be
        // written.
        if (out.data.size() > 0xFFFF) {
            fail(at(where, "picture"), r["picture"].get<std::string>() + " encodes to " +
                                           std::to_string(out.data.size()) +
                                           " bytes; a picture holds at most 65535");
        }
    }
    limits.nak(out, where);
    return out;
}

// Reads one sound, either stored bytes taken as they are ("data") or a WAV file that is resampled
// and encoded here. Both ways end in limits.pkn.
PknRecord Reader::pkn_record(const json& r, const std::string& where) {
    PknRecord out;
    check_keys(r, where, {"wav", "data", "adpcm", "rate", "type"});
    std::string kind = one_kind(r, where, {"wav", "data"});
    if (kind == "data") {
        check_keys(r, where, {"data", "type"});
        // For stored bytes the type is the manifest's word: nothing compares it with the data, yet
        // its bit 0 decides whether limits counts the size double.
        out.type = static_cast<uint8_t>(int_field(r, "type", where, 0, 0, 3));
        out.data = input(r["data"], at(where, "data"), SECTION_INPUT);
        limits.pkn(out, where);
        return out;
    }
    check_keys(r, where, {"wav", "adpcm", "rate", "type"});
    bool adpcm = flag_field(r, "adpcm", where);
    out.type = static_cast<uint8_t>(int_field(r, "type", where, adpcm ? 1 : 0, 0, 3));
    // Types 2 and 3 are allowed, but the low bit has to agree with the encoding: with "adpcm"
    // true, type 3 passes and type 2 fails.
    if ((out.type & 1) != (adpcm ? 1 : 0)) fail(at(where, "type"), "bit 0 must match \"adpcm\"");
    // 0 means no "rate" was given and the sound keeps the rate of its file; a given rate cannot be
    // 0.
    uint32_t rate = static_cast<uint32_t>(int_field(r, "rate", where, 0, 100, 100000));
    // The most samples the player's section buffer can take, checked before
    // anything of that size is allocated.
    const uint64_t most = SECTION_ALLOCATION_LIMIT - 16;
    const std::string name = at(where, "wav");
    MonoSound sound;
    try {
        sound = read_wav(input(r["wav"], name, WAV_INPUT), most);
    } catch (const ManifestError&) {
        // ManifestError is itself a runtime_error and already names its field. Without this
        // handler the next one would catch it and put the field and file name in front a second
        // time.
        throw;
    } catch (const std::runtime_error& e) {
        fail(name, r["wav"].get<std::string>() + ": " + e.what());
    }
    // The count is worked out before resample runs, so a short file with a high rate is refused
    // without allocating the result.
    if (rate && resampled_count(sound, rate) > most) {
        fail(at(where, "rate"), r["wav"].get<std::string>() + " at " + std::to_string(rate) +
                                    " samples per second would have " +
                                    std::to_string(resampled_count(sound, rate)) +
                                    " samples; the player holds at most " + std::to_string(most));
    }
    if (rate) sound = resample(sound, rate);
    if (adpcm) {
        out.data = adpcm_encode(sound.samples);
    } else {
        // Flipping the top bit turns unsigned samples into signed ones: the middle value 0x80
        // becomes 0, 0xFF becomes 0x7F and 0x00 becomes 0x80.
        for (uint8_t u : sound.samples) out.data.push_back(u ^ 0x80);  // stored signed
    }
    limits.pkn(out, where);
    return out;
}

// A condition: items of '=' or '|' and one or two lower-case letters.
bool is_condition(const std::string& text) {
    // An empty text passes and means "no condition". "=a|bc" is read as "=a" and "|bc"; "=abc"
    // fails, because after two letters the "c" stands where = or | must be.
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '=' && text[i] != '|') return false;
        ++i;
        size_t letters = 0;
        while (i < text.size() && text[i] >= 'a' && text[i] <= 'z' && letters < 2) {
            ++i;
            ++letters;
        }
        if (letters == 0) return false;
    }
    return true;
}

// Ties a directive's keyword to the number of slots it can address. section_line uses the table
// both for "directive" entries and for free lines that the loader would read as directives.
struct DirectiveKind {
    const char* keyword;  // as in the manifest
    int32_t slots;
};
constexpr DirectiveKind DIRECTIVES[] = {
    {"cg", PICTURE_SLOTS}, {"pcm", SOUND_SLOTS}, {"pal", PALETTE_SLOTS}};

// Builds one line in one of three forms: a directive, a free backslash line or a named section.
// The first two return early without content; the rest of the method deals with sections.
SectionLine Reader::section_line(const json& s, const std::string& where) {
    SectionLine line;
    check_keys(s, where,
               {"condition", "directive", "number", "line", "name", "nak", "pkn", "file"});
    std::string kind = one_kind(s, where, {"directive", "line", "name"});
    std::string condition = string_field(s, "condition", where);
    if (!is_condition(condition)) {
        fail(at(where, "condition"), "\"" + condition +
                                         "\" is not a condition (items of = or | and one or two "
                                         "lower-case letters, as \"=a|bc\")");
    }
    line.condition = condition;
    const bool conditional = !condition.empty();
    if (kind == "directive") {
        check_keys(s, where, {"condition", "directive", "number"});
        std::string d = string_field(s, "directive", where);
        const DirectiveKind* found = nullptr;
        for (const DirectiveKind& k : DIRECTIVES) {
            if (d == k.keyword) found = &k;
        }
        if (!found) fail(at(where, "directive"), "is cg, pcm or pal");
        if (!s.contains("number")) fail(where, "a directive needs a \"number\"");
        int64_t n = int_field(s, "number", where, 0, 0, found->slots - 1);
        // The text is put together from a matched keyword and a checked number, so it needs no
        // line_text conversion.
        line.text = "\\" + d + std::to_string(n);
        limits.directive(d, n, conditional);
        return line;
    }
    if (kind == "line") {
        check_keys(s, where, {"condition", "line"});
        line.text = line_text(string_field(s, "line", where), at(where, "line"));
        if (!is_directive_text(line.text)) fail(at(where, "line"), "must begin with a backslash");
        // A line that begins as a directive is one for the loader.
        std::string keyword;
        int32_t n = 0;
        // The loader's own parser decides here, so a free line cannot slip past the number checks
        // made for "directive". A backslash line that it does not take as a directive is kept as
        // written and leaves the limits alone.
        if (loader_directive(line.text, keyword, n)) {
            int32_t slots = 0;
            for (const DirectiveKind& k : DIRECTIVES) {
                if (keyword == k.keyword) slots = k.slots;
            }
            if (n < 0 || n >= slots) {
                fail(at(where, "line"), "the loader reads it as \\" + keyword + " " +
                                            std::to_string(n) + ", outside 0 to " +
                                            std::to_string(slots - 1));
            }
            limits.directive(keyword, n, conditional);
        }
        return line;
    }
    check_keys(s, where, {"condition", "name", "nak", "pkn", "file"});
    const std::string name_at = at(where, "name");
    line.text = line_text(string_field(s, "name", where), name_at);
    // This must come before the test of the first character below, which reads text[0].
    if (line.text.empty()) fail(name_at, "a section needs a name");
    if (is_directive_text(line.text))
        fail(name_at, "a section name does not begin with a backslash");
    // In the plain layout the name is also the path of the section's file beside the package. In a
    // QLS package the content follows the text part and the name opens no file.
    if (!qls && !stays_inside(line.text)) {
        fail(name_at, "the section file " + cp932_to_utf8(line.text) +
                          " would be outside the package's directory");
    }
    if (!conditional && std::string("=|:.").find(line.text[0]) != std::string::npos) {
        fail(name_at, "a name that begins with '" + line.text.substr(0, 1) +
                          "' needs a condition before it to be read as a name");
    }
    // contains() gives a bool, so the sum counts how many kinds of content are present.
    int contents = s.contains("nak") + s.contains("pkn") + s.contains("file");
    if (contents > 1) fail(where, "has more than one of nak, pkn and file");
    if (s.contains("nak")) {
        line.section = build_nak_section(records<NakRecord>(s, "nak", where, &Reader::nak_record));
    } else if (s.contains("pkn")) {
        line.section = build_pkn_section(records<PknRecord>(s, "pkn", where, &Reader::pkn_record));
    } else if (s.contains("file")) {
        const std::string file_at = at(where, "file");
        // The bytes of a ready-made section are kept as they are; parsing them serves to reject
        // what the loader refuses and to count the records in limits, just as for records built
        // here.
        line.section = input(s["file"], file_at, SECTION_INPUT);
        // The loader takes NAK and PKN sections only.
        if (auto nak = parse_nak_section(*line.section)) {
            for (size_t i = 0; i < nak->size(); ++i) limits.nak((*nak)[i], at(file_at, i));
        } else if (auto pkn = parse_pkn_section(*line.section)) {
            for (size_t i = 0; i < pkn->size(); ++i) limits.pkn((*pkn)[i], at(file_at, i));
        } else {
            fail(file_at, s["file"].get<std::string>() +
                              " is not a well-formed NAK or PKN section; the player refuses it");
        }
    } else if (qls) {
        // In the plain layout a missing content is allowed: the line keeps its name and section
        // stays unset.
        fail(where, "section " + cp932_to_utf8(line.text) +
                        " has no content (\"nak\", \"pkn\" or \"file\")");
    }
    return line;
}

// LF line ends become CR LF, as the script reader expects.
std::string crlf_lines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An LF that already follows a CR is left alone, so "a\nb\r\n" becomes "a\r\nb\r\n" and a
        // second pass changes nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// The version the loader reads from `text` at its first digit, or -1 when
// the text has no digit.
int32_t loader_version(const std::string& text, bool& external) {
    // external is written only when a digit is found; with -1 it keeps the caller's value.
    size_t digit = text.find_first_of("0123456789");
    if (digit == std::string::npos) return -1;
    // The NUL padding gives the version reader memory to look into past the last character, while
    // the length set below still ends at the real text.
    std::string padded = text + std::string(15, '\0');
    // text_cursor is shared global state, so it is saved here and put back before returning, or a
    // read in progress elsewhere would lose its place. It points into padded, which is local,
    // another reason to restore it.
    TextCursor saved = text_cursor;
    set_text_cursor(reinterpret_cast<const uint8_t*>(padded.data()), text.size());
    text_cursor.pos = text_cursor.begin + digit;
    int32_t version = read_package_version();
    external = text_cursor.at() == '_';
    text_cursor = saved;
    return version;
}

// A version number as text: 13100 is "1.31", 10050 "1.005".
std::string version_text(int32_t version) {
    // Adding 10000 keeps leading zeros: 10050 leaves 50, which becomes 10050 and then "0050",
    // trimmed to "005". Trimming stops at two digits, so 20000 reads "2.00".
    std::string minor = std::to_string(10000 + version % 10000).substr(1);
    while (minor.size() > 2 && minor.back() == '0') minor.pop_back();
    return std::to_string(version / 10000) + "." + minor;
}

std::string header_line(const json& m) {
    const bool has_header = m.contains("header");
    if (has_header && (m.contains("version") || m.contains("external_only")))
        fail("header",
             "gives the whole header line; \"version\" and \"external_only\" go without it");
    std::string header;
    if (has_header) {
        header = line_text(string_field(m, "header", ""), "header");
        if (header.rfind("QLORN", 0) != 0) fail("header", "must begin with QLORN");
    } else {
        std::string version = string_field(m, "version", "", "1.31");
        // Without a dot, substr(0, npos) takes the whole text as the major part, so "2" is
        // accepted. With a dot the minor part is required, so "1." is refused.
        size_t dot = version.find('.');
        std::string major = version.substr(0, dot);
        std::string minor = dot == std::string::npos ? "" : version.substr(dot + 1);
        auto digits = [](const std::string& s) {
            return !s.empty() && s.size() <= 4 &&
                   s.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(major) || (dot != std::string::npos && !digits(minor)))
            fail("version", "\"" + version + "\" is not a version number such as \"1.31\"");
        header = "QLORN " + version + (flag_field(m, "external_only", "") ? "_" : "");
    }
    bool external = false;
    // Skips the five characters of "QLORN". Both ways of giving the header pass through the
    // loader's reader, so the comparison below uses the version the loader would see and not the
    // manifest's text.
    int32_t version = loader_version(header.substr(5), external);
    const char* where = has_header ? "header" : "version";
    if (version < 0) fail(where, "the header line has no version number");
    if (version > PLAYABLE_VERSION)
        fail(where, "version " + version_text(version) + " is newer than the player plays (" +
                        version_text(PLAYABLE_VERSION) + ")");
    return header;
}

}  // namespace

// Fills the image in the order layout, header, sections, names, script. Nothing partial reaches
// the caller, since any failed check throws.
PackageImage image_from_manifest(const json& m, const std::filesystem::path& base,
                                 const ManifestOptions& options) {
    if (!m.is_object()) throw ManifestError("the manifest must be a JSON object");
    check_keys(m, "",
               {"layout", "version", "external_only", "header", "sections", "names", "script",
                "script_encoding"});
    Reader reader{base, options, {}, true};
    PackageImage image;
    std::string layout = string_field(m, "layout", "", "qls");
    if (layout != "qls" && layout != "plain") fail("layout", "is qls or plain");
    // Reader and image must agree on the layout, and the reader needs it before the first section
    // line.
    image.qls = reader.qls = layout == "qls";
    image.header = header_line(m);
    if (m.contains("sections")) {
        const json& sections = array_field(m, "sections", "");
        for (size_t i = 0; i < sections.size(); ++i) {
            const std::string where = at("sections", i);
            image.lines.push_back(reader.section_line(object_at(sections, i, where), where));
        }
    }
    if (m.contains("names")) {
        const json& names = array_field(m, "names", "");
        if (names.size() > PACKAGE_NAMES)
            fail("names", "the player keeps " + std::to_string(PACKAGE_NAMES) + " names");
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string where = at("names", i);
            if (!names[i].is_string()) fail(where, "must be a string");
            std::string name = line_text(names[i].get<std::string>(), where);
            // The limit counts CP932 bytes after conversion, so a two-byte character counts twice.
            if (name.size() > PACKAGE_NAME_CHARS)
                fail(where,
                     "the player keeps " + std::to_string(PACKAGE_NAME_CHARS) + " bytes of a name");
            if (!name.empty() && name[0] == '.') fail(where, "a name line does not begin with '.'");
            // An empty name is kept, so the names after it hold their positions.
            image.names.push_back(name);
        }
    }
    if (!m.contains("script")) throw ManifestError("the manifest needs a \"script\" file");
    Bytes script = reader.input(m["script"], "script", SCRIPT_INPUT);
    std::string encoding = string_field(m, "script_encoding", "", "utf-8");
    std::string text(script.begin(), script.end());
    if (encoding == "utf-8") {
        // The script is converted whole and not through line_text, because it has to contain line
        // ends. The round trip finds both broken UTF-8 and characters that CP932 lacks.
        std::string cp = utf8_to_cp932(text);
        if (cp932_to_utf8(cp) != text) {
            fail("script", m["script"].get<std::string>() +
                               ": the script holds text that is not UTF-8 or not in CP932");
        }
        image.script = crlf_lines(cp);
    } else if (encoding == "cp932") {
        // Bytes in CP932 are taken as they are, line ends included.
        image.script = text;
    } else {
        fail("script_encoding", "is utf-8 or cp932");
    }
    // A QLS header stores the size of the text part in 16 bits. The part is built from the header,
    // lines, names and script, so this check has to wait until all of them are set.
    if (image.qls && build_text_part(image).size() > 0xFFFF) {
        throw ManifestError("the text part of a QLS package holds at most 65535 bytes");
    }
    size_t offset = 0;
    // The compile runs on the converted script, so its offset counts CP932 bytes and any CR added
    // to a line end.
    if (options.check_script && !script_compiles(image.script, offset)) {
        fail("script", m["script"].get<std::string>() + ": syntax error at offset " +
                           std::to_string(offset) + " (qlstool compile shows where)");
    }
    return image;
}
