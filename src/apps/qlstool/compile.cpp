// qlstool compile [--json] [-Werror] FILE: compiles a script source as a
// package load would and prints the word-code (JSON, or as source) or the
// syntax error; errors and warnings go to stderr with their line and column.
#include <cstdio>
#include <memory>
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
    app.add_option("FILE", *file, "Script source (- for standard input)")->required();
    return [json, file, warnings]() -> int {
        const std::vector<uint8_t> text = read_input(*file, SCRIPT_INPUT, true);
        const int ok = compile_source(text);
        // Without --json, errors and warnings with their line, column and
        // cause on stderr; with it, the first error in the JSON.
        const ScriptReport check = report_script(*file, text, ok, *warnings, !*json);
        if (*json) {
            if (check.failed)
                return report_failure("compile", true, check.error, compile_report(ok));
            print_json(compile_report(ok));
            return EXIT_DONE;
        }
        if (check.failed) return EXIT_REFUSED;
        const std::string source = disassemble(word_code.data(), compiler.write_position,
                                               label_table, compiler.window_title);
        std::fwrite(source.data(), 1, source.size(), stdout);
        return EXIT_DONE;
    };
});

}  // namespace
