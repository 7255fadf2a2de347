// Whole-player runs of `tavro --headless` in a sandbox of their own: a
// program directory, a per-user configuration home, a home directory and a
// working directory under one temporary root. The player runs with its
// working directory and its XDG_CONFIG_HOME and HOME set to the sandbox's,
// its --state read back as JSON, its stdout and stderr kept.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/package_builder.h"

extern char** environ;

namespace sandbox {

namespace fs = std::filesystem;
using nlohmann::json;

struct PlayerRun {
    int status = -1;  // the exit code; -1 when the player did not exit normally
    std::string out;  // stdout
    std::string err;  // stderr
    json state;       // the --state file, or discarded when none was written
};

struct RunOptions {
    std::vector<std::string> own;  // own options after --headless, before the command line
    std::string events;            // an event script; empty: no --events
    bool headless = true;
    bool program_dir = true;  // pass --program-dir with the sandbox's program directory
    bool state = true;        // pass --state
    // Environment variables for the player: a value sets it, nullopt removes
    // it. XDG_CONFIG_HOME and HOME are the sandbox's unless given here.
    std::map<std::string, std::optional<std::string>> env;
};

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A package with no sections whose script is `script` (statements joined by
// CR LF; the end statement is added).
inline std::string script_package(const std::vector<std::string>& statements) {
    std::string script;
    for (const std::string& s : statements) script += s + "\r\n";
    return package_builder::package_text({}, {}, script + "\\\r\n");
}

class Sandbox {
public:
    fs::path root, prog, config, home, work;

    Sandbox() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        root = fs::temp_directory_path() / ("tavro_e2e_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(root);
        prog = root / "prog";
        config = root / "config";
        home = root / "home";
        work = root / "work";
        for (const fs::path& d : {prog, config, home, work}) fs::create_directories(d);
    }
    ~Sandbox() { fs::remove_all(root); }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    fs::path prog_ini() const { return prog / "TAVRO.ini"; }
    fs::path user_ini() const { return config / "tavro" / "TAVRO.ini"; }
    fs::path state_file() const { return root / "state.json"; }

    // A file in the working directory (where relative names on the command
    // line are looked for).
    void put(const std::string& name, const std::string& text) const {
        write_file(work / name, text);
    }

    PlayerRun run(const std::vector<std::string>& command_line, const RunOptions& o = {}) const {
        std::vector<std::string> argv = {std::string(TAVRO_BIN_DIR) + "/tavro"};
        if (o.headless) argv.push_back("--headless");
        if (o.program_dir) argv.insert(argv.end(), {"--program-dir", prog.string()});
        if (o.state) argv.insert(argv.end(), {"--state", state_file().string()});
        if (!o.events.empty()) {
            write_file(root / "events.txt", o.events);
            argv.insert(argv.end(), {"--events", (root / "events.txt").string()});
        }
        argv.insert(argv.end(), o.own.begin(), o.own.end());
        argv.insert(argv.end(), command_line.begin(), command_line.end());

        std::map<std::string, std::optional<std::string>> env = {
            {"XDG_CONFIG_HOME", config.string()}, {"HOME", home.string()}};
        for (const auto& [k, v] : o.env) env[k] = v;
        fs::remove(state_file());
        PlayerRun r;
        r.status = spawn(argv, env);
        r.out = read_file(root / "stdout.txt");
        r.err = read_file(root / "stderr.txt");
        if (fs::exists(state_file()))
            r.state = json::parse(read_file(state_file()), nullptr, false);
        else
            r.state = json(json::value_t::discarded);
        return r;
    }

private:
    int spawn(const std::vector<std::string>& args,
              const std::map<std::string, std::optional<std::string>>& env) const {
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('='));
            if (!env.count(key)) env_text.push_back(entry);
        }
        for (const auto& [k, v] : env)
            if (v) env_text.push_back(k + "=" + *v);
        std::vector<char*> argv_c, env_c;
        for (const std::string& a : args) argv_c.push_back(const_cast<char*>(a.c_str()));
        argv_c.push_back(nullptr);
        for (const std::string& e : env_text) env_c.push_back(const_cast<char*>(e.c_str()));
        env_c.push_back(nullptr);
        const std::string out = (root / "stdout.txt").string();
        const std::string err = (root / "stderr.txt").string();
        const std::string dir = work.string();
        const pid_t pid = ::fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = ::open("/dev/null", O_RDONLY);
            if (o < 0 || e < 0 || in < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 ||
                ::dup2(in, 0) < 0 || ::chdir(dir.c_str()) != 0)
                ::_exit(127);
            ::execve(argv_c[0], argv_c.data(), env_c.data());
            ::_exit(127);
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A package whose script copies the option tables into variables: variable
// i (0..25) = O<letter i>, 26 + i = O2<letter i>, 52 = Oab, 53 = Obc. With
// `keep_running` it reads them again every tick and never ends.
inline std::string options_package(bool keep_running) {
    std::vector<std::string> s;
    if (keep_running) s.push_back("#1");
    for (int i = 0; i < 26; ++i) {
        s.push_back("=@" + std::to_string(i) + ",O" + std::string(1, char('a' + i)));
        s.push_back("=@" + std::to_string(26 + i) + ",O2" + std::string(1, char('a' + i)));
    }
    s.push_back("=@52,Oab");
    s.push_back("=@53,Obc");
    if (keep_running) s.insert(s.end(), {"tc", "t1", "jmp1"});
    return script_package(s);
}

// What a run of options_package saw of letter `c`: given or not, its value.
inline int option_seen(const json& state, char c) {
    return state["variables"][c - 'a'];
}
inline int option_value_seen(const json& state, char c) {
    return state["variables"][26 + (c - 'a')];
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace sandbox
