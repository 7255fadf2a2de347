/*
 * Matches a formatted Japanese message against a fixed table and rebuilds its English meaning with
 * the same numbers and names. Each table pattern becomes a regular expression whose capture groups
 * are its placeholders. The expressions are built once, on first use, and then tried in table
 * order until one matches the whole message. A message that matches none has an empty meaning, and
 * the caller gets it back unchanged.
 */
#include "text/message_english.h"

#include <regex>
#include <vector>

namespace {

// %d stands for a number and %s for any text, in the Japanese pattern and
// in its English meaning alike, filled in the same order.
struct MessageMeaning {
    const char* japanese;
    const char* english;
};

// The English text may use fewer placeholders than the Japanese: the syntax error drops its %s
// detail. It must keep the order of those it uses, since they are filled by position.
constexpr MessageMeaning MEANINGS[] = {
    // Loader and sections.
    {"%s: 再生できるファイルではありません.", "%s: not a file the player can play"},
    {"このバージョンでは再生できません", "this version cannot be played"},
    {"このファイルは外部呼び出し(qlscall/qlsload)用です",
     "this file is for external calls only (qlscall/qlsload)"},
    {"%sに対応していないフォーマットが含まれています",
     "%s holds a sound in a format that is not supported"},
    {"対応していないフォーマットが含まれています",
     "a picture or palette in a format that is not supported"},
    {"%sが異常です(pal%d:cg%d:pcm%d)", "%s is broken (next palette %d, picture %d, sound %d)"},
    // Compiler and fatal script errors.
    {"構文エラー!\n%s", "syntax error"},
    {"%d番のラベルは存在しません.", "label %d does not exist"},
    {"%d番目(%d枚目)のＣＧは存在しないか、認識されてません\n\n"
     "もし存在を認識されてない場合は致命的なバグなので\n作者に知らせてください",
     "CG %d (picture number %d) does not exist or was not recognised; if it exists, "
     "this is a serious bug: please tell the author"},
    {"%d番目(%d枚目)のパレットは存在しないか、認識されてません\n\n"
     "もし存在を認識されてない場合は致命的なバグなので\n作者に知らせてください",
     "palette %d (palette number %d) does not exist or was not recognised; if it exists, "
     "this is a serious bug: please tell the author"},
    // Video drivers and devices.
    {"未知のモード～!! (%d)", "unknown video mode (%d)"},
    {"デバイスの初期化に失敗～／致命的エラー", "the device could not be started / fatal error"},
    {"メモリ不足です（%s）", "out of memory (%s)"},
    {"内部エラーです（%s）", "internal error (%s)"},
    {"塗りつぶしエラーですぅ", "fill error"},
    {"Ｌｏｃｋエラーですぅ", "lock error"},
    {"ロック カウントが変ですぅ", "the lock count is wrong"},
    // Captions.
    {"致命的エラー", "fatal error"},
    {"デバッグ用ｴﾗｰ(ｶﾅ", "debugging error"},
};

struct CompiledMeaning {
    std::regex pattern;
    std::string english;
};

std::regex pattern_of(std::string_view japanese) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    std::string out;
    for (size_t i = 0; i < japanese.size(); ++i) {
        if (japanese[i] == '%' && i + 1 < japanese.size() &&
            (japanese[i + 1] == 'd' || japanese[i + 1] == 's')) {
            // The text group accepts line breaks, which a plain dot would not. Literal parentheses
            // are escaped below, so group numbers count placeholders only.
            out += japanese[++i] == 'd' ? "(-?[0-9]+)" : "([\\s\\S]*?)";
            continue;
        }
        // Working byte by byte is sound for UTF-8: the bytes of a multi-byte character are all
        // 0x80 or above and cannot equal one of the ASCII specials.
        const std::string c(1, japanese[i]);
        out += std::regex_replace(c, special, "\\$&");
    }
    return std::regex(out);
}

const std::vector<CompiledMeaning>& meanings() {
    static const std::vector<CompiledMeaning> table = [] {
        std::vector<CompiledMeaning> t;
        for (const MessageMeaning& m : MEANINGS) t.push_back({pattern_of(m.japanese), m.english});
        return t;
    }();
    return table;
}

std::string_view without_line_ends(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string english_meaning(std::string_view message) {
    // The match results point into this string, so it has to outlive them.
    const std::string text(without_line_ends(message));
    std::smatch m;
    for (const CompiledMeaning& meaning : meanings()) {
        if (!std::regex_match(text, m, meaning.pattern)) continue;
        std::string out;
        // Group 0 is the whole match, so filling starts at 1. "12番のラベルは存在しません." captures 12 and
        // gives "label 12 does not exist".
        size_t group = 1;
        for (size_t i = 0; i < meaning.english.size(); ++i) {
            const char c = meaning.english[i];
            if (c == '%' && i + 1 < meaning.english.size() && group < m.size()) {
                out += m[group++].str();
                // Skips the letter after the percent sign.
                ++i;
            } else {
                out += c;
            }
        }
        return out;
    }
    return "";
}

std::string with_english(std::string_view message) {
    const std::string english = english_meaning(message);
    // Without a meaning the message keeps its line ends too.
    if (english.empty()) return std::string(message);
    std::string out(without_line_ends(message));
    out += " [";
    out += english;
    out += ']';
    return out;
}
