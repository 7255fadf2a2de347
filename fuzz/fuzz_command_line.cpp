// The player's command line on any words: the own-option reader, then both
// switch passes with the file names and input options. The input is split
// into words at newlines and zero bytes. Nothing may crash, and what the
// passes leave must agree with the words: the switches before the start
// file, the queued names after it, the option text (at most 511 characters)
// from the switches after those, every flag 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/tavro/own_options.h"
#include "config/input_options.h"
#include "config/settings.h"
#include "platform/headless/headless.h"
#include "shell/engine_reset.h"
#include "shell/shell.h"
#include "shell/switches.h"

namespace {

void require(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_command_line.cpp:%d: invariant broken\n", line);
    std::abort();
}

bool is_flag(int v) {
    return v == 0 || v == 1;
}

std::vector<std::string> split(const uint8_t* data, size_t size) {
    std::vector<std::string> words = {"tavro"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' || data[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

void check_own_options(std::vector<std::string>& words, std::vector<std::string>* args) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    OwnOptions own;
    std::string error;
    if (!read_own_options(static_cast<int>(words.size()), argv.data(), &own, args, &error)) {
        require(!error.empty());
        args->clear();
        return;
    }
    // The player's command line is the program name and a tail of the words.
    require(!args->empty() && (*args)[0] == "tavro" && args->size() <= words.size());
    const size_t skipped = words.size() - args->size();
    for (size_t i = 1; i < args->size(); ++i) require((*args)[i] == words[skipped + i]);
    // Own options end at the first word that is none (values are taken
    // with their option).
    require(args->size() == 1 || (*args)[1].rfind("--", 0) != 0);
}

void check_switch_passes(const std::vector<std::string>& args) {
    first_switch_pass(args);
    const size_t first = second_switch_pass(args);
    take_file_names_and_options(args, first);

    require(first >= 1 && first <= args.size());
    for (size_t i = 1; i < first; ++i) require(is_switch(args[i]));
    require(shell.start_with_file == (first < args.size() ? 1 : 0));
    require(shell.instance_check >= 0 && shell.instance_check <= 2);

    std::string options;
    size_t i = first;
    if (first < args.size()) {
        require(!is_switch(args[first]) && shell.current_file == args[first]);
        ++i;
        for (const std::string& name : shell.PendingPackages) {
            require(i < args.size() && args[i] == name && !is_switch(name));
            ++i;
        }
        require(i == args.size() || is_switch(args[i]));
        for (; i < args.size() && is_switch(args[i]); ++i) options += args[i] + ' ';
    } else {
        require(shell.current_file.empty() && shell.PendingPackages.empty());
    }
    require(shell.option_text.size() <= OPTION_TEXT_CHARS);
    require(shell.option_text == options.substr(0, OPTION_TEXT_CHARS));
    if (!options.empty()) {
        for (int l = 0; l < 27; ++l) require(input_options.letter_bits[l] == 1u << l);
        require(input_options.option_flags[26] == 0 && input_options.option_values[26] == 0);
    }

    const Settings& s = settings;
    for (int v : {shell.close_when_done, s.DEBUG, s.FLIP, s.USEPCM, s.MSGBOX, s.LOOP, s.HALFSIZE,
                  s.SAVEINI, s.DINPUTAD})
        require(is_flag(v));
    // Nothing but the switches' own settings changes.
    const Settings built_in;
    require(s.XPOS == built_in.XPOS && s.YPOS == built_in.YPOS && s.GTYPE == built_in.GTYPE &&
            s.SYSPALUSE == built_in.SYSPALUSE && s.MENUTYPE == built_in.MENUTYPE &&
            s.button == built_in.button);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // CLEARINI writes the settings file: the program directory given below
    // does not exist and there is no per-user directory to fall back on, so
    // every write fails before it creates anything.
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "", 1);
    platform_use(&HEADLESS_PLATFORM);
    headless.echo_messages = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    headless_reset();
    engine_reset();
    shell.program_dir = "/nonexistent/tavro-fuzz";
    std::vector<std::string> words = split(data, size);
    std::vector<std::string> args;
    check_own_options(words, &args);
    if (!args.empty()) check_switch_passes(args);
    return 0;
}
