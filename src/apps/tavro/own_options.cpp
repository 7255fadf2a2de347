/*
 * Splits the command line into the program's own leading options and the words left for the
 * player. read_own_options looks each leading word up in a table that tells whether it takes a
 * value, then has apply convert and store it. A failure returns false with a message in error, and
 * options stored before it stay set.
 */
#include "apps/tavro/own_options.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool parse_unsigned(const std::string& text, uint64_t max, uint64_t* out) {
    // strtoull would read an empty text as 0 and turn "-1" into the largest value, so both are
    // refused before the call.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // end points at the first character not read: "12x" stops at x and is refused. With a max of
    // 4294967295, the text 4294967296 converts but fails the last test.
    if (errno != 0 || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

enum class Kind { FLAG, TEXT, NUMBER };

struct Option {
    const char* name;
    Kind kind;
};

// A new option needs a row here and a branch in apply. With the row alone it would be accepted and
// ignored, because apply returns true for a name it does not match.
constexpr Option OPTIONS[] = {
    {"--help", Kind::FLAG},        {"--version", Kind::FLAG},     {"--headless", Kind::FLAG},
    {"--frames", Kind::TEXT},      {"--state", Kind::TEXT},       {"--events", Kind::TEXT},
    {"--max-ms", Kind::NUMBER},    {"--seed", Kind::NUMBER},      {"--wav", Kind::TEXT},
    {"--program-dir", Kind::TEXT}, {"--second-path", Kind::FLAG}, {"--running-player", Kind::FLAG},
    {"--max-steps", Kind::NUMBER},
};

bool apply(const std::string& name, const std::string& value, OwnOptions* o, std::string* error) {
    uint64_t n = 0;
    if (name == "--help")
        o->help = true;
    else if (name == "--version")
        o->version = true;
    else if (name == "--headless")
        o->headless = true;
    else if (name == "--second-path")
        o->second_path = true;
    else if (name == "--running-player")
        o->running_player = true;
    else if (name == "--frames")
        o->frames_dir = value;
    else if (name == "--state")
        o->state_file = value;
    else if (name == "--events")
        o->events_file = value;
    else if (name == "--wav")
        o->wav_file = value;
    else if (name == "--program-dir")
        o->program_dir = value;
    else if (name == "--max-ms") {
        if (!parse_unsigned(value, UINT32_MAX, &n)) {
            *error = "--max-ms takes a number of milliseconds, got \"" + value + "\"";
            return false;
        }
        o->max_ms = n;
    } else if (name == "--max-steps") {
        if (!parse_unsigned(value, UINT64_MAX, &n) || n == 0) {
            *error = "--max-steps takes a number of steps above 0, got \"" + value + "\"";
            return false;
        }
        o->max_steps = n;
    } else if (name == "--seed") {
        if (!parse_unsigned(value, UINT32_MAX, &n)) {
            *error = "--seed takes a number from 0 to 4294967295, got \"" + value + "\"";
            return false;
        }
        o->seed = static_cast<uint32_t>(n);
    }
    return true;
}

}  // namespace

bool read_own_options(int argc, char** argv, OwnOptions* o, std::vector<std::string>* rest,
                      std::string* error) {
    rest->assign(1, argc > 0 ? argv[0] : "tavro");
    int i = 1;
    for (; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) != 0) break;
        const size_t eq = word.find('=');
        // Cut at the first '=', so a value may contain another: --state=a=b.json gives --state and
        // a=b.json. Without '=', eq is npos and the whole word is the name.
        const std::string name = word.substr(0, eq);
        const Option* option = nullptr;
        for (const Option& candidate : OPTIONS)
            if (name == candidate.name) option = &candidate;
        if (!option) {
            *error = "unknown option " + name + " (see tavro --help)";
            return false;
        }
        std::string value;
        if (option->kind == Kind::FLAG) {
            if (eq != std::string::npos) {
                *error = name + " takes no value";
                return false;
            }
        } else if (eq != std::string::npos) {
            // --frames= gives an empty text, which run_headless treats as not given; an empty
            // number is refused by parse_unsigned.
            value = word.substr(eq + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];  // a value may begin with '-'
        } else {
            *error = name + " needs a value";
            return false;
        }
        // Options are stored as they are read, so a repeated one keeps its last value.
        if (!apply(name, value, o, error)) return false;
    }
    // The rest is passed on uninterpreted: --seed 7 -CLOSE a.qls --wav b.wav sets the seed and
    // leaves -CLOSE, a.qls, --wav and b.wav after the program name.
    for (; i < argc; ++i) rest->push_back(argv[i]);
    return true;
}

// The text is not built from OPTIONS, so a changed option or default has to be edited here too.
std::string usage_text() {
    return "Usage: tavro [own options] [switches] [PACKAGE [PACKAGE...] [input options]]\n"
           "\n"
           "Plays Q-Lorn script packages (.qls, .qlx). The player's switches (-CLOSE,\n"
           "-NOPCM, -SM, ...), the packages to play and the input options for the\n"
           "scripts follow the own options; see docs/tavro.md.\n"
           "\n"
           "Own options (before everything else):\n"
           "  --help              this text\n"
           "  --version           the player's version\n"
           "  --headless          run without a window or sound device, on a virtual clock\n"
           "  --frames DIR        write every presented frame and window paint as a PNG\n"
           "  --state FILE        write the player's state as JSON when the run ends\n"
           "  --events FILE       input at virtual times (key-down, drop, command, ...)\n"
           "  --max-ms N          end the run when the virtual clock reaches N ms (600000)\n"
           "  --max-steps N       end the run after N interpreter steps (1000000000)\n"
           "  --seed N            start the random generator at N (headless: 0)\n"
           "  --wav FILE          write the mixed sound output as a WAV file\n"
           "  --program-dir DIR   look for the settings file in DIR first\n"
           "  --second-path       the second window path (the WinG mode) is available\n"
           "  --running-player    act as if another player already runs\n";
}
