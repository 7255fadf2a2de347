// qlstool pack MANIFEST --out PACKAGE: builds a package (plain or QLS
// layout) from a manifest and the files it names. In the plain layout the
// section files are written beside the package, never outside its
// directory. The package's directory must exist; pack does not create it.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "apps/qlstool/command.h"
#include "apps/qlstool/compile_report.h"
#include "apps/qlstool/io.h"
#include "apps/qlstool/script_check.h"
#include "authoring/manifest.h"
#include "package/package_paths.h"
#include "text/cp932.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    bool json = false;
    bool allow_outside = false;
    std::string manifest, out;
};

// A section name of the package (CP932, '\' or '/' between directories) as
// a path below the package's directory.
fs::path section_path(const std::string& name) {
    std::string utf8 = path_to_utf8(name);
    for (char& c : utf8) {
        if (c == '\\') c = '/';
    }
    return fs::path(utf8).lexically_normal();
}

nlohmann::json parse_manifest(const Options& o) {
    std::vector<uint8_t> text = read_input(o.manifest, MANIFEST_INPUT);
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's place and reason without its tags: nlohmann writes
        // "[json.exception.parse_error.101] parse error at line 1, column 2:
        // syntax error while parsing value - invalid literal; ...".
        const std::string text = e.what();
        size_t line = text.find("line ");
        size_t colon = line == std::string::npos ? std::string::npos : text.find(": ", line);
        size_t dash = text.find(" - ");
        std::string why = text;
        if (colon != std::string::npos) {
            why = text.substr(line, colon - line) + ": " +
                  text.substr(dash != std::string::npos ? dash + 3 : colon + 2);
        }
        throw CommandFailure("manifest " + o.manifest + " is not JSON: " + why);
    }
}

// The plain layout's section files: below the package's directory, none
// named like the package, and one content per name.
std::vector<std::pair<fs::path, const Bytes*>> plain_files(const PackageImage& image,
                                                           const fs::path& package) {
    std::vector<std::pair<fs::path, const Bytes*>> files;
    std::map<fs::path, const Bytes*> seen;
    for (const SectionLine& line : image.lines) {
        if (!line.section) continue;
        const std::string name = cp932_to_utf8(line.text);
        fs::path p = section_path(line.text);
        if (p == package.filename())
            throw CommandFailure("section " + name + " would overwrite the package " +
                                 package.string());
        auto [it, fresh] = seen.emplace(p, &*line.section);
        if (!fresh && *it->second != *line.section)
            throw CommandFailure("section " + name +
                                 " is named twice with different contents; one file holds one");
        if (fresh) files.emplace_back(p, &*line.section);
    }
    return files;
}

Command pack_command("pack", "Build a package from a manifest", [](CLI::App& app) {
    auto o = std::make_shared<Options>();
    app.add_flag("--json", o->json, "Print the result as JSON");
    app.add_flag("--allow-outside", o->allow_outside,
                 "Let the manifest name files outside its directory");
    app.add_option("MANIFEST", o->manifest, "Manifest file (JSON)")->required();
    app.add_option("--out", o->out, "Package file to write (its directory must exist)")->required();
    auto werror = add_warning_option(app);
    return [o, werror]() -> int {
        nlohmann::json m = parse_manifest(*o);
        PackageImage image;
        Bytes package;
        std::string script_file;  // as the manifest names it, for the script's diagnostics
        try {
            const fs::path base = fs::path(o->manifest).parent_path();
            if (m.is_object() && m.contains("script") && m["script"].is_string())
                script_file = (base / m["script"].get<std::string>()).string();
            ManifestOptions options{o->allow_outside};
            options.check_script = false;  // checked below, with the author's diagnostics
            image = image_from_manifest(m, base, options);
            package = build_package(image);
        } catch (const std::exception& e) {
            throw CommandFailure(o->manifest + ": " + e.what());
        }
        // The package is refused when the player could not compile its script;
        // the diagnostics say where and why (on stderr, or in the JSON).
        const Bytes script(image.script.begin(), image.script.end());
        const ScriptReport check =
            report_script(script_file, script, compile_source(script), *werror, !o->json);
        if (check.failed) {
            if (o->json) throw CommandFailure(check.error);
            return EXIT_REFUSED;
        }
        const fs::path out(o->out);
        const fs::path dir = out.parent_path();
        struct stat st;
        if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            throw CommandFailure("cannot write package " + o->out + ": the directory " +
                                 dir.string() + " does not exist (pack does not create it)");
        if (out.filename().empty() || out.filename() == "." || out.filename() == "..")
            throw CommandFailure("cannot write package " + o->out + ": not a file name");
        std::vector<std::pair<fs::path, const Bytes*>> files;
        if (!image.qls) files = plain_files(image, out);
        OutputSet output(dir);
        output.write(out.filename(), package, "package");
        for (const auto& [path, bytes] : files) output.write(path, *bytes, "section file");
        output.commit();
        if (o->json) {
            print_json({{"ok", true},
                        {"package", o->out},
                        {"bytes", package.size()},
                        {"section_files", files.size()},
                        {"warnings", check.warnings}});
        } else {
            std::printf("%s: %zu bytes, %s layout", o->out.c_str(), package.size(),
                        image.qls ? "QLS" : "plain");
            if (!image.qls) std::printf(", %zu section files", files.size());
            std::printf("\n");
        }
        return EXIT_DONE;
    };
});

}  // namespace
