// qlstool compile [--json] [-Werror] FILE: compiles a script source as a
// package load would and prints the word-code (JSON, or as source) or the
// syntax error; errors and warnings go to stderr with their line and column.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "apps/qlstool/command.h"
#include "apps/qlstool/compile_report.h"
#include "apps/qlstool/io.h"
#include "apps/qlstool/script_check.h"
#include "compiler/compiler.h"
#include "compiler/disassemble.h"

namespace {

Command compile_command("compile", "Compile a script source to word-code", [](CLI::App& app) {
    auto json = std::make_shared<bool>(false);
    auto file = std::make_shared<std::string>();
    auto warnings = add_warning_option(app);
    app.add_flag("--json", *json, "Print the result as JSON");
    app.add_option("FILE", *file, "Script source")->required();
    return [json, file, warnings]() -> int {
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
        const bool failed = report_script(*file, *text, ok, *warnings).failed;
        if (*json) {
            print_json(compile_report(ok));
        } else if (!failed) {
            const std::string source = disassemble(word_code.data(), compiler.write_position,
                                                   label_table, compiler.window_title);
            std::fwrite(source.data(), 1, source.size(), stdout);
        }
        return failed ? EXIT_REFUSED : EXIT_DONE;
    };
});

}  // namespace
