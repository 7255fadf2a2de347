// qlstool inspect: loads a package as the shell opens one (load mode 0)
// without running it, and reports what the loader left.
#include <cstdio>
#include <memory>

#include "apps/qlstool/command.h"
#include "apps/qlstool/io.h"
#include "apps/qlstool/package_report.h"
#include "interpreter/package_load.h"
#include "platform/headless/headless.h"
#include "shell/engine_reset.h"
#include "shell/input_options.h"
#include "text/message_english.h"

namespace {

// The report of a package that loaded, and which file the name found.
void print_summary(const nlohmann::json& r) {
    // The report is const, and [] on a const JSON object does not add a missing key but is
    // undefined. Each key read in this function must therefore be one that package_report writes
    // for a loaded package; renaming one there means changing it here.
    std::printf("opened %s: loaded\n", r["package_name"].get<std::string>().c_str());
    std::printf("version %d, title \"%s\", %d words\n", r["version"].get<int>(),
                r["title"].get<std::string>().c_str(), r["words"].get<int>());
    const auto& c = r["counters"];
    std::printf("next picture %d, sound %d, palette %d; %u bytes of section data\n",
                c["pictures"].get<int>(), c["sounds"].get<int>(), c["palettes"].get<int>(),
                c["fill"].get<unsigned>());
    for (const auto& n : r["names"]) std::printf("name: %s\n", n.get<std::string>().c_str());
    for (const auto& p : r["pictures"]) {
        std::printf("picture %d at %u\n", p["number"].get<int>(), p["offset"].get<unsigned>());
    }
    for (const auto& p : r["palettes"]) {
        // The two numbers have different units: first is a palette entry, while length counts
        // bytes.
        std::printf("palette %d at %u: entries from %d, %d bytes\n", p["number"].get<int>(),
                    p["offset"].get<unsigned>(), p["first"].get<int>(), p["length"].get<int>());
    }
    for (const auto& s : r["sounds"]) {
        std::printf("sound %d at %u: %u bytes\n", s["number"].get<int>(),
                    s["offset"].get<unsigned>(), s["length"].get<unsigned>());
    }
    for (const auto& m : r["messages"]) {
        std::printf("[%s] %s\n", with_english(m["caption"].get<std::string>()).c_str(),
                    with_english(m["text"].get<std::string>()).c_str());
    }
}

Command inspect_command("inspect", "Load a package as the player opens it, without running it",
                        [](CLI::App& app) {
                            // The [=] below copies these pointers, not the values behind them, so
                            // the lambda sees what the parser stored after setup returned.
                            auto json = std::make_shared<bool>(false);
                            auto options = std::make_shared<std::string>();
                            auto package = std::make_shared<std::string>();
                            app.add_flag("--json", *json, "Print the result as JSON");
                            app.add_option("--options", *options, "Input option text in force");
                            app.add_option("PACKAGE", *package, "Package file")->required();
                            return [=]() -> int {
                                // Messages raised during the load are shown from the report, in
                                // its messages list, so the platform is told not to echo them as
                                // well.
                                headless.echo_messages = false;
                                headless_reset();
                                engine_reset();
                                // Runs after the reset and before the load, so the options are in
                                // force while the package is read. Without --options the text is
                                // empty, and it is parsed all the same.
                                parse_input_options(*options);
                                // Zero from load_package means success. No step is run afterwards,
                                // and the sound and video setup that exec does is not needed here.
                                bool ok = load_package(*package, LOAD_OPEN) == 0;
                                // Built before the result is tested, because a failed load passes
                                // its report on to report_failure too, whose return value becomes
                                // the exit code.
                                nlohmann::json report = package_report(ok);
                                if (!ok)
                                    return report_failure("inspect", *json,
                                                          load_failure_text(!*json), report);
                                if (*json) {
                                    print_json(report);
                                } else {
                                    print_summary(report);
                                }
                                return EXIT_DONE;
                            };
                        });

}  // namespace
