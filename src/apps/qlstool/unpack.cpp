// qlstool unpack PACKAGE --out DIR: writes a package's pictures (PNG),
// palettes, sounds (WAV), script and a manifest that packs it again.
#include <memory>

#include "apps/qlstool/command.h"
#include "apps/qlstool/io.h"
#include "authoring/manifest.h"
#include "authoring/package_reader.h"

namespace {

struct Options {
    bool json = false;
    std::string package, out;
    int palette = -1;  // not given
    uint32_t rate = 16540;
};

Command unpack_command("unpack", "Write a package's parts out as files", [](CLI::App& app) {
    auto o = std::make_shared<Options>();
    app.add_flag("--json", o->json, "Print the result as JSON");
    app.add_option("PACKAGE", o->package, "Package file")->required();
    app.add_option("--out", o->out, "Directory to write")->required();
    app.add_option("--palette", o->palette, "Palette number for the pictures (default 0)")
        ->check(CLI::Range(0, 255));
    app.add_option("--rate", o->rate, "Sample rate written into the WAV files (default 16540)")
        ->check(CLI::Range(1, 1000000));
    return [o]() -> int {
        UnpackReport report;
        try {
            PackageImage image = read_package_file(o->package);
            std::optional<int> palette;
            if (o->palette >= 0) palette = o->palette;
            report = unpack_image(image, o->out, UnpackOptions{palette, o->rate});
        } catch (const std::exception& e) {
            print_json({{"ok", false}, {"error", o->package + ": " + e.what()}});
            return EXIT_REFUSED;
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
            for (const std::string& w : report.warnings) std::printf("warning: %s\n", w.c_str());
        }
        return EXIT_DONE;
    };
});

}  // namespace
