// qlstool pack MANIFEST --out PACKAGE: builds a package (plain or QLS
// layout) from a manifest and the files it names. In the plain layout the
// section files are written beside the package.
#include <filesystem>
#include <memory>

#include "apps/qlstool/command.h"
#include "apps/qlstool/compile_report.h"
#include "apps/qlstool/io.h"
#include "apps/qlstool/script_check.h"
#include "authoring/manifest.h"
#include "package/package_paths.h"
#include "text/cp932.h"

namespace {

struct Options {
    bool json = false;
    std::string manifest, out;
};

int refuse_pack(const std::string& why) {
    print_json({{"ok", false}, {"error", why}});
    return EXIT_REFUSED;
}

// A section name of the package (CP932, '\' or '/' between directories) as
// a file beside the package.
std::filesystem::path section_path(const std::filesystem::path& dir, const std::string& name) {
    std::string utf8 = path_to_utf8(name);
    for (char& c : utf8) {
        if (c == '\\') c = '/';
    }
    return dir / utf8;
}

Command pack_command("pack", "Build a package from a manifest", [](CLI::App& app) {
    auto o = std::make_shared<Options>();
    app.add_flag("--json", o->json, "Print the result as JSON");
    app.add_option("MANIFEST", o->manifest, "Manifest file (JSON)")->required();
    app.add_option("--out", o->out, "Package file to write")->required();
    auto werror = add_warning_option(app);
    return [o, werror]() -> int {
        std::optional<std::vector<uint8_t>> text = read_file(o->manifest);
        if (!text) throw UsageError{"cannot read " + o->manifest};
        PackageImage image;
        Bytes package;
        std::string script_file;  // as the manifest names it, for the script's diagnostics
        try {
            nlohmann::json m = nlohmann::json::parse(text->begin(), text->end());
            const std::filesystem::path base = std::filesystem::path(o->manifest).parent_path();
            if (m.is_object() && m.contains("script") && m["script"].is_string())
                script_file = (base / m["script"].get<std::string>()).string();
            image = image_from_manifest(m, base);
            package = build_package(image);
        } catch (const nlohmann::json::exception& e) {
            return refuse_pack(o->manifest + ": " + e.what());
        } catch (const std::exception& e) {
            return refuse_pack(e.what());
        }
        // The package is refused when the player could not compile its script.
        const Bytes script(image.script.begin(), image.script.end());
        const ScriptReport check =
            report_script(script_file, script, compile_source(script), *werror);
        if (check.failed) return refuse_pack(check.error);
        std::filesystem::path out_dir = std::filesystem::path(o->out).parent_path();
        std::error_code ec;
        if (!out_dir.empty()) std::filesystem::create_directories(out_dir, ec);
        if (!write_file(o->out, package.data(), package.size())) {
            return refuse_pack("cannot write " + o->out);
        }
        size_t files = 0;
        if (!image.qls) {
            std::filesystem::path dir = std::filesystem::path(o->out).parent_path();
            for (const auto& [name, bytes] : section_files(image)) {
                std::filesystem::path p = section_path(dir, name);
                std::error_code ec;
                if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
                if (!write_file(p.string(), bytes.data(), bytes.size())) {
                    return refuse_pack("cannot write " + p.string());
                }
                ++files;
            }
        }
        if (o->json) {
            print_json({{"ok", true},
                        {"package", o->out},
                        {"bytes", package.size()},
                        {"section_files", files}});
        } else {
            std::printf("%s: %zu bytes, %s layout", o->out.c_str(), package.size(),
                        image.qls ? "QLS" : "plain");
            if (!image.qls) std::printf(", %zu section files", files);
            std::printf("\n");
        }
        return EXIT_DONE;
    };
});

}  // namespace
