/*
 * Turns the command line into shell state and settings, in three steps that the caller must keep
 * in order. The first pass runs before the settings file is read, because it can rewrite that file
 * or have it skipped. The second walks the same leading switches after the read, so its values
 * win, and returns the index where the last step picks up file names and script options. Each pass
 * ignores the switches that belong to the other.
 */
#include "shell/switches.h"

#include <sys/stat.h>

#include <cstring>

#include "compiler/compiler.h"
#include "config/settings.h"
#include "shell/input_options.h"
#include "shell/settings_file.h"
#include "shell/shell.h"

namespace {

// Only ASCII letters change; other bytes, such as those of UTF-8 text, pass through whatever the
// locale.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

// The switch without its leading character, in upper case.
std::string name_of(const std::string& word) {
    return upper(word.substr(1));
}

// The second character of a switch name, upper case ('\0' when there is none).
char second(const std::string& name) {
    return name.size() > 1 ? name[1] : '\0';
}

// Borrows the number reader by pointing the shared `text_cursor` at a local string, then puts the
// old cursor back so that it does not dangle. `from` must not exceed the word's length, or
// `substr` throws.
int32_t number_after(const std::string& word, size_t from) {
    const std::string text = word.substr(from);
    TextCursor saved = text_cursor;
    set_text_cursor(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const int32_t n = read_number();
    text_cursor = saved;
    return n;
}

// "$" and up to nine flag characters: '?' leaves the setting, '0' clears it,
// anything else sets it.
void dollar_flags(const std::string& word) {
    // A flag's place in this table is its place in the word, so reordering it changes what
    // existing command lines mean.
    int* const flags[] = {&shell.close_when_done, &settings.DEBUG,   &settings.FLIP,
                          &settings.USEPCM,       &settings.MSGBOX,  &settings.LOOP,
                          &settings.HALFSIZE,     &settings.SAVEINI, &settings.DINPUTAD};
    // "-$1?0" sets `close_when_done`, leaves DEBUG and clears FLIP. Flags beyond the end of the
    // word stay as they are.
    for (size_t i = 0; i < std::size(flags) && 2 + i < word.size(); ++i) {
        const char c = word[2 + i];
        if (c == '?') continue;
        *flags[i] = c == '0' ? 0 : 1;
    }
}

// MSGBOX and SAVEINI hold the negative sense, so their "NO" forms store 1 where the others store
// 0.
void n_family(const std::string& name) {
    if (name == "NOMB")
        settings.MSGBOX = 1;
    else if (name == "NOTSAVEINI")
        settings.SAVEINI = 1;
    else if (name == "NOFLIP")
        settings.FLIP = 0;
    else if (name == "NODB")
        settings.DEBUG = 0;
    else if (name == "NOLP")
        settings.LOOP = 0;
    else if (name == "NOSM")
        settings.HALFSIZE = 0;
    else if (name == "NOPCM" || name == "N")
        settings.USEPCM = 0;
}

void second_pass_switch(const std::string& word) {
    const std::string name = name_of(word);
    if (name.empty()) return;
    switch (name[0]) {
        case 'C':
            if (name == "CLOSE") shell.close_when_done = 1;
            break;
        case 'D':
            // The first two letters decide, so "-DBX" works like "-DB"; a lone "-D" does nothing.
            if (second(name) == 'B') settings.DEBUG = 1;
            break;
        case 'F':
            if (name == "FLIP") settings.FLIP = 1;
            break;
        case 'L':
            if (second(name) == 'P') settings.LOOP = 1;
            break;
        case 'M':
            if (second(name) == 'B') settings.MSGBOX = 0;
            break;
        case 'N':
            n_family(name);
            break;
        case 'P':
            if (name == "PCM") settings.USEPCM = 1;
            break;
        case 'S':
            if (second(name) == 'M')
                settings.HALFSIZE = 1;
            else if (name == "SAVEINI")
                settings.SAVEINI = 0;
            break;
        case 'J':
            settings.DINPUTAD = 1;
            break;
        case 'W':
            // Index 2 is past the leading character and the W, so "-W3" hands over "3". A bare
            // "-W" hands over an empty text.
            settings.VSYNCWAIT = number_after(word, 2);
            break;
        case '$':
            dollar_flags(word);
            break;
        default:
            break;
    }
}

}  // namespace

bool is_switch(const std::string& word) {
    if (word.empty()) return false;
    if (word[0] == '-') return true;
    if (word[0] != '/') return false;
    // Here '/' also begins every absolute path: a word with a second '/', or
    // one that names something that exists, is a path, not a switch.
    struct stat st;
    // "/FLIP" is a switch unless something of that name exists in the root directory; "/home/x" is
    // a path because of its second '/'.
    return word.find('/', 1) == std::string::npos && ::stat(word.c_str(), &st) != 0;
}

void first_switch_pass(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size() && is_switch(args[i]); ++i) {
        const std::string name = name_of(args[i]);
        if (name == "CLEARINI") {
            // No window exists yet, so its position cannot be taken.
            write_settings(SETTINGS_FILE, Settings{}, false);
        } else if (name == "SKIPREADINI") {
            shell.skip_read_settings = 1;
            // The file was not read, so by default it is not overwritten at the end either. A
            // SAVEINI switch in the second pass can still turn saving on.
            settings.SAVEINI = 1;
        } else if (name.compare(0, 4, "ICHK") == 0 && name.size() > 4) {
            const char c = name[4];
            // "ICHK2" stores 2; a digit outside 0 to 2 leaves the earlier value.
            if (c >= '0' && c <= '2') shell.instance_check = c - '0';
        }
    }
}

size_t second_switch_pass(const std::vector<std::string>& args) {
    size_t i = 1;
    for (; i < args.size() && is_switch(args[i]); ++i) second_pass_switch(args[i]);
    return i;
}

void take_file_names_and_options(const std::vector<std::string>& args, size_t i) {
    if (i >= args.size()) return;
    shell.start_with_file = 1;
    shell.current_file = args[i++];
    // Names end at the next switch, and the switches from there on are options for the scripts,
    // not for the player.
    for (; i < args.size() && !is_switch(args[i]); ++i) shell.PendingPackages.push_back(args[i]);
    bool appended = false;
    for (; i < args.size() && is_switch(args[i]); ++i) {
        // One space parts new options from text already there; after that each word brings its own
        // trailing space, so "-a" and "-b" give "-a -b ".
        if (!appended && !shell.option_text.empty()) shell.option_text += ' ';
        shell.option_text += args[i] + ' ';
        appended = true;
    }
    if (!appended) return;
    // The cut comes before parsing, so the parser sees exactly the text that is kept.
    if (shell.option_text.size() > OPTION_TEXT_CHARS) shell.option_text.resize(OPTION_TEXT_CHARS);
    parse_input_options(shell.option_text);
}
