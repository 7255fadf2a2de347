#include "package/loader.h"

#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "compiler/compiler.h"
#include "package/package_paths.h"
#include "package/sections.h"
#include "package/text_part.h"
#include "text/cp932.h"

LoaderState loader;

namespace {

constexpr size_t TITLE_NAME_LIMIT = 119;

// One load in progress: the package file it has open, closed on every exit.
struct LoadContext {
    std::FILE* package = nullptr;

    ~LoadContext() {
        if (package) std::fclose(package);
    }
    int fail(const std::string& text_utf8) {
        if (package) {
            std::fclose(package);
            package = nullptr;
        }
        section_failure(text_utf8);
        return 1;
    }
};

// The window title keeps CP932 bytes; names given by the user are UTF-8.
std::string title_bytes(const std::string& name) {
    return is_valid_utf8(name) ? utf8_to_cp932(name) : name;
}

// A name table entry holds at most 31 bytes; a cut never splits a
// double-byte character.
std::string name_entry(std::string_view line) {
    // `keep` is the end of the last whole character that fits. After 30 single bytes, a
    // double-byte character would end at 32, past the limit of 31, so 30 bytes are kept. The min
    // covers a lead byte that ends the line without its partner.
    size_t keep = 0;
    for (size_t i = 0; i < line.size();) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        size_t n = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        if (i + n > PACKAGE_NAME_CHARS) break;
        i += n;
        keep = std::min(i, line.size());
    }
    return std::string(line.substr(0, keep));
}

// Modes 0 and 1 start from zero, 2 goes back to base_mark and 3 carries on from the current
// counters; all four then make the result the new base_mark. Mode 4 records call_mark and goes on
// counting, so the called package's data lands after the caller's. Modes from 5 up return to
// call_mark, so a package loaded next reuses the space the called one took. The order matters:
// base_mark must be taken after the counters are set.
void apply_counter_mode(int mode) {
    if (mode <= 1) {
        loader.counters = SectionCounters{};
        clear_section_slots();
    }
    if (mode == 2) loader.counters = loader.base_mark;
    if (mode <= 3) loader.base_mark = loader.counters;
    if (mode == 4) loader.call_mark = loader.counters;
    if (mode >= 5) loader.counters = loader.call_mark;
}

int load_steps(LoadContext& ctx, const std::string& name, int mode) {
    // Names.
    if (name.size() < TITLE_NAME_LIMIT) loader.window_title = "TAVRO [" + title_bytes(name) + "]";
    std::string host, inner;  // a host path prefix and a CP932 part after it
    if (mode == 0) {
        size_t sep = last_path_separator(name);
        loader.package_dir = sep == std::string::npos ? "" : name.substr(0, sep + 1);
        std::string part = sep == std::string::npos ? name : name.substr(sep + 1);
        if (part.size() < TITLE_NAME_LIMIT) {
            loader.window_title = "TAVRO [" + title_bytes(part) + "]";
        }
        host = name;
    } else if (mode >= 5) {
        host = name;
    } else {
        host = loader.package_dir;
        inner = name;
    }
    bool has_dot = (host + inner).find('.') != std::string::npos;
    std::string first_inner = inner + (has_dot ? "" : ".qls");
    std::string second_inner = inner + (has_dot ? "" : ".qlx");
    std::string first = host + first_inner;
    std::string second = host + second_inner;

    // Open. A package that a script names is one of its own package's
    // directory: a name that climbs out of it, or an absolute one, finds none.
    auto open = [&](const std::string& inner_name) {
        return mode >= LOAD_FRESH && mode <= LOAD_CALL ? open_file_inside(host, inner_name)
                                                       : open_package_file(host, inner_name);
    };
    if (first.size() <= PATH_CHARS) ctx.package = open(first_inner);
    if (ctx.package) {
        loader.package_name = first;
    } else if (second.size() <= PATH_CHARS) {
        ctx.package = open(second_inner);
        if (ctx.package) loader.package_name = second;
    }
    if (!ctx.package) return ctx.fail("Cannot open input file (" + path_to_utf8(first) + ")\n");
    const std::string not_playable =
        path_to_utf8(loader.package_name) + ": 再生できるファイルではありません.";

    // Layout and text size.
    int64_t file_size = file_bytes_left(ctx.package);
    if (file_size < 0) return ctx.fail(not_playable);
    uint8_t head[10] = {};
    size_t got = std::fread(head, 1, 8, ctx.package);
    PackageLayout layout = PackageLayout::PLAIN;
    int64_t text_size = file_size;
    if (got >= 3 && std::memcmp(head, "QLS", 3) == 0) {
        layout = PackageLayout::QLS;
        text_size = 0;
        if (got == 8 && std::fread(head + 8, 1, 2, ctx.package) == 2)
            text_size = head[8] | (head[9] << 8);
    } else if (fseeko(ctx.package, 0, SEEK_SET) != 0) {
        return ctx.fail(not_playable);
    }

    // The text, followed by 15 zero bytes.
    std::vector<uint8_t> text;
    uint64_t alloc = static_cast<uint64_t>(text_size) + 15;
    bool allocated = alloc <= SECTION_ALLOCATION_LIMIT;
    if (allocated) {
        try {
            text.assign(static_cast<size_t>(alloc), 0);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
    }
    if (!allocated) {
        return ctx.fail("Cannot allocate memory (" + std::to_string(alloc) + ")\n");
    }
    size_t size = static_cast<size_t>(text_size);
    // A text part that runs past the end of the file keeps zero bytes where
    // the file ends.
    (void)std::fread(text.data(), 1, size, ctx.package);

    // Magic and version.
    size_t p = 5;
    if (size < 5 || std::memcmp(text.data(), "QLORN", 5) != 0) return ctx.fail(not_playable);
    while (p < size && !std::isdigit(text[p])) ++p;
    if (p >= size) return ctx.fail(not_playable);
    set_text_cursor(text.data(), size);
    text_cursor.pos = text.data() + p;
    loader.version = read_package_version();
    if (loader.version > PLAYABLE_VERSION) return ctx.fail("このバージョンでは再生できません");
    if (text_cursor.at() == '_' && mode == 0) {
        return ctx.fail("このファイルは外部呼び出し(qlscall/qlsload)用です");
    }
    TextLayout parts;
    if (!scan_text_part(text.data(), size, text_cursor.offset(), parts)) {
        return ctx.fail(not_playable);
    }

    // Sections.
    apply_counter_mode(mode);
    if (mode < 5) {
        for (std::string_view line : parts.section_lines) {
            if (!handle_section_line(line, layout, ctx.package)) return 1;
        }
    }
    std::fclose(ctx.package);
    ctx.package = nullptr;

    // Names.
    int count = 0;
    for (std::string_view line : parts.name_lines) {
        if (count == PACKAGE_NAMES) break;
        loader.PackageNameTable[count++] = name_entry(line);
    }
    loader.package_name_count = count;

    // Script.
    set_text_cursor(text.data(), size);
    text_cursor.pos = text.data() + parts.script_start;
    int compiled = compile_script();
    // A title line sets the title while compiling, whether or not the rest
    // of the script compiles.
    if (compiler.window_title) loader.window_title = *compiler.window_title;
    if (!compiled) {
        loader.failure = {syntax_error_message(), true};
        return 1;
    }
    loader.script_words = compiler.write_position;
    return 0;
}

}  // namespace

int read_package(const std::string& name, int mode) {
    loader.load_mode = mode;
    loader.failure = LoadFailure{};
    loader.package_ready = 0;
    loader.package_name_count = 0;
    loader.version = 0;
    loader.script_words = 0;
    sections.sounds_loaded.fill(0);
    LoadContext ctx;
    return load_steps(ctx, name, mode);
}
