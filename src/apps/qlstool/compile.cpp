// qlstool compile [--json] FILE: compiles a script source as a package load
// would and prints the word-code (JSON or a listing) or the syntax error.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "apps/qlstool/command.h"
#include "apps/qlstool/compile_report.h"
#include "apps/qlstool/io.h"
#include "compiler/compiler.h"
#include "compiler/disassemble.h"
#include "text/cp932.h"

namespace {

void print_listing() {
    if (compiler.window_title)
        std::printf("title: %s\n", cp932_to_utf8(*compiler.window_title).c_str());
    const size_t count = compiler.write_position;
    int label = 0;
    for (size_t pos = 0; pos < count;) {
        for (; label < label_table.count && label_table.entries[label].position <= pos; ++label)
            std::printf("        #%d\n", label_table.entries[label].number);
        DecodedInstruction d = decode_instruction(word_code.data(), count, pos);
        if (d.linked)
            std::printf("%6zu  %-40s  -> %u\n", pos, d.text.c_str(), d.link);
        else
            std::printf("%6zu  %s\n", pos, d.text.c_str());
        pos += d.size;
    }
    for (; label < label_table.count; ++label)
        std::printf("        #%d (at %u)\n", label_table.entries[label].number,
                    label_table.entries[label].position);
}

void print_error() {
    std::string near;
    for (uint8_t b : last_syntax_error.near) {
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            near.push_back(static_cast<char>(b));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            near += hex;
        }
    }
    std::printf("syntax error at offset %zu near \"%s\"\n", last_syntax_error.offset, near.c_str());
}

Command compile_command("compile", "Compile a script source to word-code", [](CLI::App& app) {
    auto json = std::make_shared<bool>(false);
    auto file = std::make_shared<std::string>();
    app.add_flag("--json", *json, "Print the result as JSON");
    app.add_option("FILE", *file, "Script source")->required();
    return [json, file]() -> int {
        std::optional<std::vector<uint8_t>> text;
        try {
            text = read_file(*file);
        } catch (const std::exception&) {
            text.reset();  // e.g. a directory
        }
        if (!text) {
            std::fprintf(stderr, "qlstool compile: cannot read %s\n", file->c_str());
            return EXIT_USAGE;
        }
        const int ok = compile_source(*text);
        if (*json) {
            print_json(compile_report(ok));
        } else if (ok) {
            print_listing();
        } else {
            print_error();
        }
        return ok ? EXIT_DONE : EXIT_REFUSED;
    };
});

}  // namespace
