// qlstool: the package tool. Commands live one per file and register
// themselves in the command table.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/qlstool/command.h"
#include "apps/qlstool/io.h"
#include "platform/headless/headless.h"

Command::Command(const char* n, const char* d, Setup s) : name(n), description(d), setup(s) {
    command_table().push_back(this);
}

std::vector<const Command*>& command_table() {
    static std::vector<const Command*> table;
    return table;
}

namespace {

// Option values may begin with '-' ("--at -4,1"): join such a value to its
// option as "--at=-4,1" before CLI11 sees it, for every option of the chosen
// command that takes a value; "--opt=" is split into "--opt" and "".
std::vector<std::string> join_dash_values(CLI::App& app, int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CLI::App* sub = nullptr;
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!sub && a.rfind("-", 0) != 0) {
            try {
                sub = app.get_subcommand(a);
            } catch (const CLI::OptionNotFound&) {
            }
            out.push_back(a);
            continue;
        }
        if (sub && a.rfind("--", 0) == 0 && a.size() > 2 && a.find('=') == std::string::npos &&
            i + 1 < args.size() && args[i + 1].rfind("-", 0) == 0) {
            const CLI::Option* opt = sub->get_option_no_throw(a);
            if (opt && opt->get_expected_min() > 0) {  // takes a value; flags do not
                out.push_back(a + "=" + args[i + 1]);
                ++i;
                continue;
            }
        }
        // "--opt=" gives the value option an empty value; CLI11 would take
        // the next argument instead.
        if (sub && a.rfind("--", 0) == 0 && a.size() > 3 && a.back() == '=' &&
            a.find('=') == a.size() - 1) {
            const std::string opt_name = a.substr(0, a.size() - 1);
            const CLI::Option* opt = sub->get_option_no_throw(opt_name);
            if (opt && opt->get_expected_min() > 0) {
                out.push_back(opt_name);
                out.push_back("");
                continue;
            }
        }
        out.push_back(a);
    }
    return out;
}

// The commands' names, for the messages that list them.
std::string command_names() {
    std::string names;
    for (const Command* c : command_table())
        names += (names.empty() ? "" : ", ") + std::string(c->name);
    return names;
}

int usage_failure(const std::string& command, const std::string& message) {
    std::string prefix = command.empty() ? "qlstool" : "qlstool " + command;
    std::fprintf(stderr, "%s: %s (see %s --help)\n", prefix.c_str(), one_line(message).c_str(),
                 prefix.c_str());
    return EXIT_USAGE;
}

// Runs the parsed command under the error convention: nothing it throws
// leaves the program.
int run_command(CLI::App& sub, const std::function<int()>& runner) {
    const std::string name = sub.get_name();
    const CLI::Option* json = sub.get_option_no_throw("--json");
    const bool as_json = json && json->count() > 0;
    try {
        return runner();
    } catch (const UsageError& e) {
        return usage_failure(name, e.message);
    } catch (const std::bad_alloc&) {
        return report_failure(name, as_json, "out of memory");
    } catch (const std::exception& e) {
        return report_failure(name, as_json, e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Every command runs on the headless platform; message boxes are the
    // commands' to report (in their JSON, summary or one-line refusal), never
    // echoed as they are shown.
    platform_use(&HEADLESS_PLATFORM);
    headless.echo_messages = false;
    CLI::App app{"qlstool: compile, run, inspect and author script packages", "qlstool"};
    app.set_version_flag("--version", "qlstool " TAVRO_VERSION);
    app.require_subcommand(1);
    std::vector<std::function<int()>> runners;
    std::vector<CLI::App*> subs;
    for (const Command* c : command_table()) {
        CLI::App* sub = app.add_subcommand(c->name, c->description);
        subs.push_back(sub);
        runners.push_back(c->setup(*sub));
    }
    // The command is the first word that is not an option.
    std::string command;
    for (int i = 1; i < argc && command.empty(); ++i) {
        if (argv[i][0] != '-') command = argv[i];
    }
    bool known = false;
    for (const Command* c : command_table()) known |= command == c->name;
    if (!command.empty() && !known)
        return usage_failure(
            "", "unknown command \"" + command + "\"; the commands are " + command_names());
    std::vector<std::string> args = join_dash_values(app, argc, argv);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (command.empty())
            return usage_failure("", "a command is required; the commands are " + command_names());
        return usage_failure(command, e.what());
    }
    for (size_t i = 0; i < subs.size(); ++i) {
        if (subs[i]->parsed()) return run_command(*subs[i], runners[i]);
    }
    return EXIT_USAGE;
}
