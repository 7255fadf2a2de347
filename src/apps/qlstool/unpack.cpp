// qlstool unpack PACKAGE --out DIR [--force]: writes a package's pictures
// (PNG), palettes, sounds (WAV), script and a manifest that packs it again,
// into a new or empty directory; a failed run leaves nothing of its own.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "apps/qlstool/command.h"
#include "apps/qlstool/io.h"
#include "authoring/unpack.h"

namespace {

struct Options {
    bool json = false;
    bool force = false;
    std::string package, out;
    int palette = -1;  // not given
    uint32_t rate = 16540;
};

// DIR is new, or an empty directory, or --force lets unpack write into it.
void check_out_dir(const Options& o) {
    struct stat st;
    if (::stat(o.out.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode))
        throw CommandFailure("cannot write into " + o.out + ": not a directory");
    // With an error_code, a directory that cannot be read gives the refusal below rather than a
    // filesystem_error.
    std::error_code ec;
    bool empty = std::filesystem::is_empty(o.out, ec);
    if (ec) throw CommandFailure("cannot write into " + o.out + ": " + ec.message());
    // --force lifts only the emptiness test; a path that is not a directory has been refused above
    // either way.
    if (!empty && !o.force)
        throw CommandFailure(o.out + " is not empty; unpack writes into a new or empty " +
                             "directory (--force writes into it all the same)");
}

Command unpack_command("unpack", "Write a package's parts out as files", [](CLI::App& app) {
    // The setup returns before the command line is parsed, while CLI11 keeps references to these
    // fields. The shared pointer captured by the returned runner keeps them alive until then and
    // through the run.
    auto o = std::make_shared<Options>();
    app.add_flag("--json", o->json, "Print the result as JSON");
    app.add_option("PACKAGE", o->package, "Package file")->required();
    app.add_option("--out", o->out, "Directory to write, new or empty")->required();
    app.add_flag("--force", o->force, "Write into a directory that holds other files");
    // The range applies to values given on the command line, so the default -1 survives as the
    // sign that none was given.
    app.add_option("--palette", o->palette, "Palette number for the pictures (default 0)")
        ->check(CLI::Range(0, 255));
    app.add_option("--rate", o->rate, "Sample rate written into the WAV files (default 16540)")
        ->check(CLI::Range(1, 1000000));
    return [o]() -> int {
        // Comes before the package is opened, so an unsuitable directory is refused with nothing
        // written.
        check_out_dir(*o);
        UnpackReport report;
        try {
            PackageSource source(o->package);
            OutputSet out(o->out);
            out.make_base();
            std::optional<int> palette;
            if (o->palette >= 0) palette = o->palette;
            report = unpack_package(source, out, UnpackOptions{palette, o->rate});
            // Reached only when unpack_package has returned normally; an exception skips the
            // commit, and out is destroyed uncommitted as the stack unwinds.
            out.commit();
        } catch (const PackageReadError& e) {
            throw CommandFailure(o->package + ": " + e.what());
        }
        if (o->json) {
            print_json({{"ok", true},
                        {"pictures", report.pictures},
                        {"palettes", report.palettes},
                        {"sounds", report.sounds},
                        {"warnings", report.warnings}});
        } else {
            std::printf("%d pictures, %d palettes, %d sounds into %s\n", report.pictures,
                        report.palettes, report.sounds, o->out.c_str());
            // Warnings go to stderr to leave stdout with the summary line alone; with --json they
            // are part of the object instead.
            for (const std::string& w : report.warnings)
                std::fprintf(stderr, "qlstool unpack: warning: %s\n", w.c_str());
        }
        return EXIT_DONE;
    };
});

}  // namespace
