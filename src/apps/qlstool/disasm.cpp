// qlstool disasm (FILE | --package PACKAGE): compiles a script source, or the
// script of a package, and prints it back as source that compiles to the
// same words, with positions and links in comments.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "apps/qlstool/command.h"
#include "apps/qlstool/compile_report.h"
#include "apps/qlstool/io.h"
#include "apps/qlstool/script_check.h"
#include "authoring/package_reader.h"
#include "compiler/compiler.h"
#include "compiler/disassemble.h"

namespace {

struct Options {
    std::string file, package;
};

// The script source to disassemble: the file's bytes, or the text after a
// package's third dot line.
std::vector<uint8_t> script_source(const Options& o) {
    if (o.package.empty()) return read_input(o.file, SCRIPT_INPUT, true);
    try {
        // The text part alone: no section is read.
        const PackageSource source(o.package);
        const std::string& script = source.image().script;
        return std::vector<uint8_t>(script.begin(), script.end());
    } catch (const PackageReadError& e) {
        throw CommandFailure(o.package + ": " + e.what());
    }
}

Command disasm_command(
    "disasm", "Print a script's word-code back as script source", [](CLI::App& app) {
        auto o = std::make_shared<Options>();
        app.add_option("FILE", o->file, "Script source");
        app.add_option("--package", o->package, "Package whose script to disassemble");
        return [o]() -> int {
            if (o->file.empty() == o->package.empty())
                throw UsageError{"give either FILE or --package PACKAGE"};
            std::vector<uint8_t> text;
            try {
                text = script_source(*o);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "qlstool disasm: %s: %s\n", o->package.c_str(), e.what());
                return EXIT_REFUSED;
            }
            const int ok = compile_source(text);
            if (!ok) {
                report_script(o->package.empty() ? o->file : o->package, text, ok, false, true);
                return EXIT_REFUSED;
            }
            const std::string source = disassemble(word_code.data(), compiler.write_position,
                                                   label_table, compiler.window_title);
            std::fwrite(source.data(), 1, source.size(), stdout);
            return EXIT_DONE;
        };
    });

}  // namespace
