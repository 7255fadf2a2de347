// The event script of a headless run: one line "MS kind [arguments]" an
// input at virtual time MS.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/headless/headless.h"

namespace {

// One row of the script's vocabulary. `args` tells the loader what must follow the word: KEY and
// NUMBER are both one number and differ in the range allowed, PATHS is one or more words, TEXT is
// the raw rest of the line.
struct Kind {
    const char* word;
    HeadlessEventKind kind;
    enum Args { NONE, NUMBER, KEY, PATHS, TEXT } args;
};

// Words are compared whole, so "open-dialog" and "open-dialog-cancel" do not clash. A new kind
// that isn't a dialog answer also needs a case in release_due_events, whose default branch drops
// it.
constexpr Kind KINDS[] = {
    {"key-down", HeadlessEventKind::KEY_DOWN, Kind::KEY},
    {"key-up", HeadlessEventKind::KEY_UP, Kind::KEY},
    {"lbutton-down", HeadlessEventKind::LBUTTON_DOWN, Kind::NONE},
    {"lbutton-up", HeadlessEventKind::LBUTTON_UP, Kind::NONE},
    {"rbutton", HeadlessEventKind::RBUTTON, Kind::NONE},
    {"drop", HeadlessEventKind::DROP, Kind::PATHS},
    {"instance", HeadlessEventKind::INSTANCE, Kind::PATHS},
    {"command", HeadlessEventKind::COMMAND, Kind::NUMBER},
    {"joystick", HeadlessEventKind::JOYSTICK, Kind::NUMBER},
    {"close", HeadlessEventKind::CLOSE, Kind::NONE},
    {"activate", HeadlessEventKind::ACTIVATE, Kind::NONE},
    {"deactivate", HeadlessEventKind::DEACTIVATE, Kind::NONE},
    {"dialog-ok", HeadlessEventKind::DIALOG_OK, Kind::TEXT},
    {"dialog-cancel", HeadlessEventKind::DIALOG_CANCEL, Kind::NONE},
    {"open-dialog", HeadlessEventKind::OPEN_DIALOG, Kind::TEXT},
    {"open-dialog-cancel", HeadlessEventKind::OPEN_DIALOG_CANCEL, Kind::NONE},
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_left(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

// The next word: blanks separate words, double quotes group blanks into one.
bool next_word(std::string_view& s, std::string* word) {
    // False means that nothing but blanks was left. An empty pair of quotes still counts as a
    // word, with empty text. Quotes may open and close inside a word: a"b c"d gives ab cd. A quote
    // left open runs to the end of the line. Afterwards `s` starts at the blank behind the word,
    // which the TEXT kind relies on.
    s = trim_left(s);
    if (s.empty()) return false;
    word->clear();
    bool quoted = false;
    while (!s.empty() && (quoted || !is_blank(s.front()))) {
        if (s.front() == '"')
            quoted = !quoted;
        else
            word->push_back(s.front());
        s.remove_prefix(1);
    }
    return true;
}

// A whole unsigned number, decimal (leading zeros too) or 0x hex, at most `max`.
bool parse_number(const std::string& word, uint64_t max, uint64_t* out) {
    // strtoull takes a sign and would turn "-1" into a huge value, so signs are refused first.
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    // The base is chosen here because base 0 would read "010" as octal 8; this way it is 10. A
    // bare "0x" is too short for hex, so the decimal parse stops at the x and the word is refused.
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    // strtoull reports overflow through errno but doesn't clear it on success, so an old error
    // would look like a new one.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(word.c_str(), &end, hex ? 16 : 10);
    // The check on `end` refuses trailing characters, as in "12ms". On failure `*out` keeps its
    // old value.
    if (errno != 0 || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

}  // namespace

// Everything is parsed into local lists and moved into `headless` at the very end, so a script
// with an error leaves the earlier one in force. `*error` is written on failure alone.
bool headless_load_events(const std::string& text, std::string* error) {
    std::vector<HeadlessEvent> events;
    std::vector<DialogAnswer> dialogs, opens;
    size_t line_no = 0;
    // `pos` ends one past the text's size, since the last line has no newline to find; an empty
    // text therefore gives one empty line and loads as an empty script.
    for (size_t pos = 0; pos <= text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++line_no;
        // Scripts with CR LF line ends would otherwise carry the CR into the last argument.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_left(line);
        if (line.empty() || line.front() == '#') continue;
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(line_no) + ": " + why;
            return false;
        };
        std::string word;
        uint64_t at = 0;
        // The result can be ignored: the line isn't empty here, so there is a word.
        next_word(line, &word);
        if (!parse_number(word, UINT32_MAX, &at))
            return fail("\"" + word + "\" is not a time in ms");
        if (!next_word(line, &word)) return fail("no event after the time");
        const Kind* kind = nullptr;
        for (const Kind& k : KINDS)
            if (word == k.word) kind = &k;
        if (!kind) return fail("unknown event \"" + word + "\"");
        HeadlessEvent e;
        e.at_ms = at;
        e.kind = kind->kind;
        switch (kind->args) {
            case Kind::NONE:
            case Kind::NUMBER:
            case Kind::KEY: {
                std::string arg;
                const bool has = next_word(line, &arg);
                if (kind->args == Kind::NONE) {
                    if (has) return fail(std::string(kind->word) + " takes no argument");
                    break;
                }
                uint64_t v = 0;
                const uint64_t max = kind->args == Kind::KEY ? 255 : UINT32_MAX;
                if (!has || !parse_number(arg, max, &v))
                    return fail(std::string(kind->word) + (kind->args == Kind::KEY
                                                               ? " takes a virtual-key code 0..255"
                                                               : " takes a number"));
                // `arg` has been parsed already, so it can be reused to look for a surplus word.
                if (next_word(line, &arg)) return fail("too many arguments");
                e.value = static_cast<uint32_t>(v);
                break;
            }
            case Kind::PATHS: {
                std::string path;
                while (next_word(line, &path)) e.names.push_back(path);
                if (e.names.empty()) return fail(std::string(kind->word) + " takes file names");
                break;
            }
            // Quotes are kept here, unlike in PATHS. An empty rest still adds one empty name, so
            // names[0] exists for both dialog kinds that take text.
            case Kind::TEXT:
                // The rest of the line after one blank, as it stands.
                if (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
                e.names.push_back(std::string(line));
                break;
        }
        // Dialog answers go to lists of their own: a dialog takes them when it opens, while the
        // queue releases the other events by time.
        switch (e.kind) {
            case HeadlessEventKind::DIALOG_OK:
            case HeadlessEventKind::DIALOG_CANCEL:
                dialogs.push_back({at, e.kind == HeadlessEventKind::DIALOG_OK,
                                   e.names.empty() ? "" : e.names[0]});
                break;
            case HeadlessEventKind::OPEN_DIALOG:
                // An empty text is a valid answer for dialog-ok, but not for a file dialog.
                if (e.names[0].empty()) return fail("open-dialog takes a file name");
                opens.push_back({at, true, e.names[0]});
                break;
            case HeadlessEventKind::OPEN_DIALOG_CANCEL:
                opens.push_back({at, false, ""});
                break;
            default:
                events.push_back(std::move(e));
                break;
        }
    }
    auto by_time = [](const auto& a, const auto& b) { return a.at_ms < b.at_ms; };
    // Lines may stand in any order of time. The readers look just at the entry under their index,
    // so the lists must be sorted; the stable sort keeps script order for equal times.
    std::stable_sort(events.begin(), events.end(), by_time);
    std::stable_sort(dialogs.begin(), dialogs.end(), by_time);
    std::stable_sort(opens.begin(), opens.end(), by_time);
    headless.events = std::move(events);
    headless.next_event = 0;
    headless.dialog_answers = std::move(dialogs);
    headless.next_dialog_answer = 0;
    headless.open_answers = std::move(opens);
    headless.next_open_answer = 0;
    return true;
}
