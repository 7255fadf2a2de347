// qlstool compile [--json] FILE: compiles a script source as a package load
// would and prints the word-code (JSON or a listing) or the syntax error.
#include <cstdio>
#include <memory>
#include <string>

#include "apps/qlstool/command.h"
#include "apps/qlstool/compile_report.h"
#include "apps/qlstool/io.h"
#include "compiler/compiler.h"
#include "compiler/disassemble.h"
#include "package/loader.h"
#include "text/cp932.h"

namespace {

void print_listing() {
    if (!loader.window_title.empty())
        std::printf("title: %s\n", cp932_to_utf8(loader.window_title).c_str());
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

Command compile_command("compile", "Compile a script source to word-code", [](CLI::App& app) {
    auto json = std::make_shared<bool>(false);
    auto file = std::make_shared<std::string>();
    app.add_flag("--json", *json, "Print the result as JSON");
    app.add_option("FILE", *file, "Script source (- for standard input)")->required();
    return [json, file]() -> int {
        const int ok = compile_source(read_input(*file, SCRIPT_INPUT, true));
        if (!ok)
            return report_failure("compile", *json, *file + ": " + syntax_error_text(),
                                  compile_report(ok));
        if (*json) {
            print_json(compile_report(ok));
        } else {
            print_listing();
        }
        return EXIT_DONE;
    };
});

}  // namespace
