// One line of a package's section list: an optional condition on the input
// options, then a numbering directive or the name of a section.
#include <cstring>

#include "compiler/compiler.h"
#include "config/input_options.h"
#include "package/loader.h"
#include "package/package_paths.h"
#include "package/sections.h"
#include "text/cp932.h"

namespace {

bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

bool section_condition(std::string_view line, size_t& pos) {
    pos = 0;
    bool holds = true;
    while (pos < line.size() && (line[pos] == '=' || line[pos] == '|')) {
        bool wanted = line[pos] == '=';
        ++pos;
        if (pos >= line.size() || !is_lower(line[pos])) continue;  // tests nothing
        int x = line[pos++] - 'a';
        bool v;
        if (pos < line.size() && is_lower(line[pos])) {
            v = option_pair(x, line[pos++] - 'a') != 0;
        } else {
            v = option_given(x) != 0;
        }
        if (v != wanted) holds = false;
    }
    if (pos < line.size() && line[pos] == ':') ++pos;
    return holds;
}

namespace {

// The number after a directive keyword, read as the script reader does.
int32_t directive_number(std::string_view rest) {
    std::string text(rest);
    TextCursor saved = text_cursor;
    set_text_cursor(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    int32_t n = read_number();
    text_cursor = saved;
    return n;
}

// "\cg", "\pcm", "\pal" set a next-number; any other backslash line is
// ignored. A number outside its table is refused.
int apply_directive(std::string_view body) {
    struct Directive {
        const char* keyword;
        int32_t SectionCounters::*counter;
        int32_t slots;
    };
    static const Directive directives[] = {
        {"\\cg", &SectionCounters::next_picture, PICTURE_SLOTS},
        {"\\pcm", &SectionCounters::next_sound, SOUND_SLOTS},
        {"\\pal", &SectionCounters::next_palette, PALETTE_SLOTS},
    };
    for (const Directive& d : directives) {
        size_t k = std::strlen(d.keyword);
        if (body.substr(0, k) != d.keyword) continue;
        int32_t n = directive_number(body.substr(k));
        if (n < 0 || n >= d.slots) {
            section_failure(abnormal_section_message(std::string(body)));
            return 0;
        }
        loader.counters.*d.counter = n;
        return 1;
    }
    return 1;
}

// Reads the 32-bit length of the next record of a QLS package.
bool record_length(std::FILE* package, int32_t& length) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, package) != 4) return false;
    length = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
    return true;
}

}  // namespace

int handle_section_line(std::string_view line, PackageLayout layout, std::FILE* package) {
    size_t pos = 0;
    bool holds = section_condition(line, pos);
    std::string_view body = line.substr(pos);
    std::string name(body);
    // A directive has no record in either layout, so a skipped directive
    // passes over nothing.
    bool directive = !body.empty() && body[0] == '\\';
    if (directive) return holds ? apply_directive(body) : 1;

    if (layout == PackageLayout::QLS) {
        int32_t length;
        if (!record_length(package, length) || length < 0) {
            section_failure(abnormal_section_message(name));
            return 0;
        }
        if (!holds) {
            if (length > file_bytes_left(package) || fseeko(package, length, SEEK_CUR) != 0) {
                section_failure(abnormal_section_message(name));
                return 0;
            }
            return 1;
        }
        return load_section(name, package, length, loader.counters.fill);
    }
    if (!holds) return 1;
    std::string path = loader.package_dir + name;
    std::FILE* file =
        path.size() <= PATH_CHARS ? open_file_inside(loader.package_dir, name) : nullptr;
    if (!file) {
        section_failure("Cannot open input file(" + cp932_to_utf8(name) + ")\n");
        return 0;
    }
    int ok = load_section(name, file, 0, loader.counters.fill);
    std::fclose(file);
    return ok;
}
