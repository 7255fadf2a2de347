/*
 * Runs the palette, tone and view commands with literal operands and compares the global state
 * they leave behind. Palette cases first store colour bytes in the loaded sections through a
 * fixture helper, then look at the base and target tables, the tone values and the change counter.
 * View cases look at the view table, the screen mode and the clear request. Operands outside a
 * table are covered too: a missing palette stops the interpreter, while an entry or view number
 * out of range changes nothing.
 */
#include <cstring>

#include "command_fixture.h"
#include "interpreter/commands.h"

namespace {

class PaletteTest : public CommandTest {
protected:
    // Palette slot n holding `colours` colours from entry `first`, colour i
    // being (i, i + 1, i + 2) plus 0x40.
    static void store_palette(int n, uint16_t first, int colours, int extra_bytes = 0) {
        std::vector<uint8_t> data;
        for (int i = 0; i < colours; ++i)
            for (int c = 0; c < 3; ++c) data.push_back(static_cast<uint8_t>(0x40 + i + c));
        for (int i = 0; i < extra_bytes; ++i) data.push_back(0xEE);
        PaletteEntry& entry = sections.PaletteIndex[n];
        entry.offset = store_item(data);
        entry.first = first;
        // The length is in bytes and includes the stray ones: four colours and two extra bytes
        // give 14, which is no multiple of three.
        entry.length = static_cast<uint16_t>(data.size());
        entry.present = 1;
    }
};

TEST_F(PaletteTest, PalFillsBaseOrTargetFromTheFirstEntry) {
    store_palette(3, 10, 4, 2);  // two stray bytes do not make a colour
    run(cmd_pal, {3, 0});
    EXPECT_EQ(palettes.palette_changed, 1u);
    run(cmd_pal, {3, 7});
    EXPECT_EQ(palettes.palette_changed, 1u);  // the target alone shows nothing new
    for (const auto* palette : {&palettes.base, &palettes.target}) {
        // Entries 9 and 14 bracket the filled range 10..13. The last colour has i = 3, so its blue
        // is 0x40 + 3 + 2 = 0x45.
        EXPECT_EQ((*palette)[9].r, 0);
        EXPECT_EQ((*palette)[10].r, 0x40);
        EXPECT_EQ((*palette)[13].b, 0x45);
        EXPECT_EQ((*palette)[14].r, 0);
    }
}

TEST_F(PaletteTest, PalRunningPastEntry255WritesTheEntriesThatFit) {
    store_palette(0, 250, 12);
    run(cmd_pal, {0, 0});
    // Twelve colours from entry 250 would reach 261, so six fit. Entry 255 holds colour 5, and
    // entry 0 staying zero shows that the rest do not wrap round.
    EXPECT_EQ(palettes.base[250].r, 0x40);
    EXPECT_EQ(palettes.base[255].r, 0x45);
    EXPECT_EQ(palettes.base[0].r, 0);
}

TEST_F(PaletteTest, MissingPaletteIsFatal) {
    store_palette(1, 0, 1);
    for (int32_t n : {2, -1, 256}) {
        // Each pass starts with no messages and a running interpreter, so the single message and
        // the stop belong to this number.
        headless_reset();
        interpreter.stopped = false;
        run(cmd_pal, {n, 0});
        EXPECT_TRUE(interpreter.stopped);
        ASSERT_EQ(headless.messages.size(), 1u);
        EXPECT_EQ(headless.messages[0].caption, "致命的エラー");
        const std::string text = std::to_string(n) + "番目(" + std::to_string(n + 1) +
                                 "枚目)のパレットは存在しないか、認識されてません\n\n"
                                 "もし存在を認識されてない場合は致命的なバグなので\n"
                                 "作者に知らせてください";
        EXPECT_EQ(headless.messages[0].text, text);
    }
    EXPECT_EQ(palettes.palette_changed, 0u);
}

TEST_F(PaletteTest, DpalSetsOneEntryAndIgnoresEntriesOutsideTheTable) {
    // Each component keeps its low byte, so 0x101 becomes 1. The last operand picks the table: 0
    // is base, and a nonzero value such as -5 is target.
    run(cmd_dpal, {255, 0x101, 0x102, 0x1FF, 0});
    run(cmd_dpal, {0, 1, 2, 3, -5});
    EXPECT_EQ(palettes.base[255].r, 1);
    EXPECT_EQ(palettes.base[255].g, 2);
    EXPECT_EQ(palettes.base[255].b, 0xFF);
    EXPECT_EQ(palettes.target[0].b, 3);
    // Unlike pal, dpal also counts a change when it writes the target.
    EXPECT_EQ(palettes.palette_changed, 2u);
    const PaletteState before = palettes;
    run(cmd_dpal, {256, 9, 9, 9, 0});
    run(cmd_dpal, {-1, 9, 9, 9, 1});
    EXPECT_EQ(palettes.palette_changed, 2u);
    EXPECT_EQ(std::memcmp(&palettes.base, &before.base, sizeof before.base), 0);
    EXPECT_EQ(std::memcmp(&palettes.target, &before.target, sizeof before.target), 0);
}

TEST_F(PaletteTest, ToneTakesTheSignedRemainderOf257) {
    // The remainder keeps the sign of the operand: 600 gives 600 - 2 * 257 = 86, and -258 gives
    // -1.
    struct {
        int32_t brightness, blend, level, mixed;
    } cases[] = {{128, 0, 128, 0},
                 {256, 256, 256, 256},
                 {257, 0, 0, 0},
                 {-1, -258, -1, -1},
                 {600, 514, 86, 0}};
    uint32_t changes = 0;
    for (const auto& c : cases) {
        // Starting values that match no expected result show that tone itself resets the range to
        // all 256 entries.
        palettes.tone = ToneState{5, 6, 7, 8};
        run(cmd_tone, {c.brightness, c.blend});
        EXPECT_EQ(palettes.tone.level, c.level);
        EXPECT_EQ(palettes.tone.blend, c.mixed);
        EXPECT_EQ(palettes.tone.first, 0);
        EXPECT_EQ(palettes.tone.count, 256);
        EXPECT_EQ(palettes.palette_changed, ++changes);
    }
}

TEST_F(PaletteTest, PtoneSetsARangeOfEntries) {
    // Both ends are cut to their low byte, then count is last - first + 1 without swapping. So 31
    // and 16 give -14, while -1 and 5 become 255 and 5 and give -249.
    struct {
        int32_t first, last, tone_first, count;
    } cases[] = {{16, 31, 16, 16},
                 {0, 255, 0, 256},
                 {31, 16, 31, -14},
                 {272, 256 + 31, 16, 16},
                 {-1, 5, 255, -249}};
    for (const auto& c : cases) {
        run(cmd_ptone, {300, 100, c.first, c.last});
        EXPECT_EQ(palettes.tone.level, 43);
        EXPECT_EQ(palettes.tone.blend, 100);
        EXPECT_EQ(palettes.tone.first, c.tone_first);
        EXPECT_EQ(palettes.tone.count, c.count);
    }
    EXPECT_EQ(palettes.palette_changed, 5u);
}

class ViewTest : public CommandTest {};

TEST_F(ViewTest, WsizeAndWmoveSetOneView) {
    run(cmd_wsize, {10, 20, 300, 200, 3});
    run(cmd_wmove, {-5, 7, 3});
    const View& v = video.views[3];
    EXPECT_EQ(v.dst_x, 10);
    EXPECT_EQ(v.dst_y, 20);
    EXPECT_EQ(v.width, 300);
    EXPECT_EQ(v.height, 200);
    EXPECT_EQ(v.src_x, -5);
    EXPECT_EQ(v.src_y, 7);
    EXPECT_EQ(video.clear_request, 2);
    run(cmd_wsize, {1, 2, 3, 4});  // view defaults to 0
    EXPECT_EQ(video.views[0].width, 3);
}

TEST_F(ViewTest, ViewsOutsideTheTableAreIgnored) {
    for (int32_t v : {9, -1, 1000}) {
        run(cmd_wsize, {1, 2, 3, 4, v});
        run(cmd_wmove, {1, 2, v});
    }
    const ViewTable zero{};
    EXPECT_EQ(std::memcmp(&video.views, &zero, sizeof zero), 0);
    EXPECT_EQ(video.clear_request, 0);
}

TEST_F(ViewTest, GmodeSetsTheScreenModeAndAsksForAClear) {
    run(cmd_gmode, {3});
    EXPECT_EQ(video.screen_mode, 3);
    EXPECT_EQ(video.clear_request, 2);
}

}  // namespace
