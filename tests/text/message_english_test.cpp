// The English meaning the tools print after the system's Japanese messages.
#include <gtest/gtest.h>

#include "text/message_english.h"

namespace {

// Feeds messages to with_english and compares the whole text that comes back. A recognised
// Japanese message is followed by a space and its English meaning in square brackets, with file
// names and numbers carried over; an unrecognised text is returned unchanged.
TEST(MessageEnglish, FollowsEachMessageWithItsMeaning) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // A newline at the end is dropped when a meaning follows, as in the label entry, but those
    // inside stay, and an unrecognised text keeps even its last one. The sound and picture format
    // messages share their ending, so the snd.pkn in front decides between them. A match needs the
    // whole text: 致命的エラー is known, but not with two more characters after it, and a label must be
    // a number, so x fails.
    const Case cases[] = {
        {"このバージョンでは再生できません",
         "このバージョンでは再生できません [this version cannot be played]"},
        {"dir/x.qls: 再生できるファイルではありません.",
         "dir/x.qls: 再生できるファイルではありません. [dir/x.qls: not a file the player can "
         "play]"},
        {"このファイルは外部呼び出し(qlscall/qlsload)用です",
         "このファイルは外部呼び出し(qlscall/qlsload)用です [this file is for external calls only "
         "(qlscall/qlsload)]"},
        {"snd.pknに対応していないフォーマットが含まれています\n",
         "snd.pknに対応していないフォーマットが含まれています [snd.pkn holds a sound in a format "
         "that is not supported]"},
        {"対応していないフォーマットが含まれています",
         "対応していないフォーマットが含まれています [a picture or palette in a format that is not "
         "supported]"},
        {"a.nakが異常です(pal2:cg-1:pcm30)",
         "a.nakが異常です(pal2:cg-1:pcm30) [a.nak is broken (next palette 2, picture -1, sound "
         "30)]"},
        {"構文エラー!\n( 1\\)", "構文エラー!\n( 1\\) [syntax error]"},
        {"-12番のラベルは存在しません.\n",
         "-12番のラベルは存在しません. [label -12 does not exist]"},
        {"3番目(4枚目)"
         "のＣＧは存在しないか、認識されてません\n\nもし存在を認識されてない場合は致命的な"
         "バグなので\n作者に知らせてください",
         "3番目(4枚目)"
         "のＣＧは存在しないか、認識されてません\n\nもし存在を認識されてない場合は致命的な"
         "バグなので\n作者に知らせてください [CG 3 (picture number 4) does not exist or was not "
         "recognised; if it exists, this is a serious bug: please tell the author]"},
        {"0番目(1枚目)"
         "のパレットは存在しないか、認識されてません\n\nもし存在を認識されてない場合は致命"
         "的なバグなので\n作者に知らせてください",
         "0番目(1枚目)"
         "のパレットは存在しないか、認識されてません\n\nもし存在を認識されてない場合は致命"
         "的なバグなので\n作者に知らせてください [palette 0 (palette number 1) does not exist or "
         "was "
         "not recognised; if it exists, this is a serious bug: please tell the author]"},
        {"未知のモード～!! (7)", "未知のモード～!! (7) [unknown video mode (7)]"},
        {"メモリ不足です（at malloc(BITMAPINFO)）",
         "メモリ不足です（at malloc(BITMAPINFO)） [out of memory (at malloc(BITMAPINFO))]"},
        {"致命的エラー", "致命的エラー [fatal error]"},
        // Texts that are not the system's Japanese messages stay as they are.
        {"Complete!", "Complete!"},
        {"Cannot open input file (x.qls)\n", "Cannot open input file (x.qls)\n"},
        {"x番のラベルは存在しません.", "x番のラベルは存在しません."},
        {"致命的エラーです", "致命的エラーです"},
    };
    // A mismatch does not end the loop, and the message printed with it tells which entry failed.
    for (const Case& c : cases) EXPECT_EQ(with_english(c.message), c.shown) << c.message;
}

}  // namespace
