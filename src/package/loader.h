// The package loader: finding, reading and checking a package file,
// loading its sections, compiling its script, in six load modes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "compiler/word_code.h"

enum LoadMode : int {
    LOAD_OPEN = 0,       // opened by the shell
    LOAD_FRESH = 1,      // qlsload n,0
    LOAD_OVER_BASE = 2,  // qlsload n,1
    LOAD_APPEND = 3,     // qlsload n,2
    LOAD_CALL = 4,       // qlscall
    LOAD_RETURN = 5,     // qlsret
};

constexpr int PACKAGE_NAMES = 16;
constexpr int PACKAGE_NAME_CHARS = 31;
// The longest path the loader opens: what the system allows, so that the
// absolute names a second player sends always fit.
constexpr int PATH_CHARS = 4095;
constexpr int WINDOW_TITLE_CHARS = 127;

// The three next-numbers and the fill level of the section data buffer.
struct SectionCounters {
    int32_t next_picture = 0;
    int32_t next_sound = 0;
    int32_t next_palette = 0;
    uint32_t fill = 0;
};

// Why the last load failed: the message the player shows (UTF-8, caption
// "Error"), and whether it was the script's syntax error.
struct LoadFailure {
    std::string text;
    bool syntax_error = false;
};

struct LoaderState {
    int load_mode = 0;
    std::string package_dir;   // up to and including the last separator
    std::string package_name;  // the file the last load opened
    std::string caller_name;
    CodePosition return_position = 0;
    std::array<std::string, PACKAGE_NAMES> PackageNameTable{};
    int package_name_count = 0;  // entries read from the last package's name lines
    int32_t version = 0;         // version number of the last package checked
    uint32_t script_words = 0;   // words of the last compiled script, end word included
    int package_ready = 0;
    int queue_handover = 0;
    std::string window_title;  // CP932 bytes
    LoadFailure failure;
    SectionCounters counters;
    SectionCounters base_mark;
    SectionCounters call_mark;
};

extern LoaderState loader;

// The loader's part of opening a package in `mode`: finds the file, reads
// and checks its text part, loads and indexes its sections and compiles its
// script. 0 success, 1 failure with `loader.failure` saying why (nothing has
// been shown). `load_package` (interpreter/package_load.h) is the whole
// operation around it.
int read_package(const std::string& name, int mode);

// The version number of a header line's version text (major x 10000 + minor
// scaled to four places), reading with the shared text cursor from its
// position, which it leaves after the minor number.
int32_t read_package_version();

constexpr int32_t PLAYABLE_VERSION = 13100;
constexpr const char* PLAYER_TITLE = "Q-Lorn for W95 with DirectX / Ver 1.1+";
