/*
 * Runs the zoom command over the shared drawing buffer and checks the bytes it leaves. The table
 * cases compare the whole buffer with a reference routine applied to a copy taken before the
 * command runs. The hand-written examples use rows of a few bytes, so that mirroring, keying and
 * stretching can be followed by eye.
 */
#include <algorithm>

#include "command_fixture.h"
#include "drawing_reference.h"
#include "interpreter/commands.h"
#include "support/test_name.h"

namespace {

using drawing_reference::reference_zoom;

struct ZoomCase {
    const char* name;
    int32_t sx, sy, dx, dy, sw, sh, dw, dh, keyed, key;
};

// Sizes may be negative or zero, and positions run on linearly. With dx 620 and width 80, the last
// 60 bytes of each row land at the start of the next one. The keyed flag counts as on for any
// nonzero value, such as 5, and only the low byte of the key matters, so 256 acts as 0.
const ZoomCase ZOOM_CASES[] = {
    {"plain copy", 10, 20, 300, 400, 64, 48, 64, 48, 0, 0},
    {"double size", 0, 0, 100, 300, 40, 30, 80, 60, 0, 0},
    {"half size", 5, 7, 200, 100, 120, 90, 60, 45, 0, 0},
    {"odd ratios", 3, 9, 17, 250, 7, 5, 23, 19, 0, 0},
    {"shrink by odd ratio", 1, 2, 400, 300, 101, 77, 13, 11, 0, 0},
    {"mirror left-right", 0, 0, 500, 200, 50, 40, -50, 40, 0, 0},
    {"mirror top-bottom", 0, 0, 100, 450, 50, 40, 50, -40, 0, 0},
    {"mirror both and scale", 20, 10, 600, 590, 33, 21, -70, -45, 0, 0},
    {"negative source width", 200, 10, 10, 300, -30, 20, 60, 20, 0, 0},
    {"negative source height", 10, 200, 10, 300, 30, -20, 30, 41, 0, 0},
    {"negative source and mirrored", 200, 100, 300, 400, -31, -17, -62, -9, 0, 0},
    {"zero source width repeats a column", 40, 40, 0, 500, 0, 10, 30, 10, 0, 0},
    {"zero source size repeats a pixel", 40, 40, 0, 500, 0, 0, 9, 7, 0, 0},
    {"x beyond the row reaches the next", 600, 10, 620, 300, 80, 10, 80, 10, 0, 0},
    {"keyed", 0, 0, 320, 240, 64, 64, 128, 96, 1, 0x37},
    {"keyed key 256 is key 0", 0, 0, 320, 240, 64, 64, 100, 70, 1, 256},
    {"keyed mirrored", 0, 0, 400, 300, 64, 64, -64, -64, 5, 0x80},
    {"overlapping source and destination", 10, 10, 12, 11, 100, 80, 150, 120, 0, 0},
    {"crosses the buffer start", 0, 100, -40, -30, 120, 80, 200, 90, 0, 0},
    {"reads before the buffer start", 100, -50, 100, 100, 60, 100, 60, 100, 0, 0},
    {"crosses the buffer end", 0, 0, 500, 560, 200, 80, 300, 100, 0, 0},
    {"reads past the buffer end", 0, 560, 0, 100, 640, 100, 640, 50, 0, 0},
    {"mirrored across the end", 0, 0, 639, 599, 64, 64, -128, -128, 1, 0},
    {"far outside", 0, 0, 100000, 100000, 50, 50, 50, 50, 0, 0},
    {"more rows than one batch", 0, 0, 3, 200, 320, 150, 224, 390, 0, 0},
    {"keyed, more rows than one batch", 0, 0, 3, 200, 320, 150, 224, 390, 1, 0x37},
    {"in place over many rows", 0, 0, 0, 0, 640, 400, 448, 280, 0, 0},
    {"clipped rows between whole ones", 0, -30, 0, 100, 200, 400, 140, 300, 0, 0},
    {"zero destination width", 0, 0, 10, 10, 50, 50, 0, 50, 0, 0},
    {"zero destination height", 0, 0, 10, 10, 50, 50, 50, 0, 0, 0},
};

void PrintTo(const ZoomCase& c, std::ostream* os) {
    *os << c.name;
}

class ZoomTest : public CommandTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomTest, MatchesTheSteppingRules) {
    const ZoomCase& c = GetParam();
    std::vector<uint8_t> expected = buffer;
    // Where source and destination overlap, later reads see bytes already written, so the
    // reference must start from the same untouched contents as the command.
    reference_zoom(expected, c.sx, c.sy, c.dx, c.dy, c.sw, c.sh, c.dw, c.dh, c.keyed, c.key);
    run(cmd_zoom, {c.sx, c.sy, c.dx, c.dy, c.sw, c.sh, c.dw, c.dh, c.keyed, c.key});
    expect_buffer_is(expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomTest, ::testing::ValuesIn(ZOOM_CASES),
                         [](const auto& info) { return test_name(info.param.name); });

class ZoomExamples : public CommandTest {};

TEST_F(ZoomExamples, NegativeWidthMirrorsIntoTheColumnsLeftOfDx) {
    for (int x = 0; x < 4; ++x) buffer[x] = static_cast<uint8_t>(10 + x);
    // Column dx itself is the first one written: 103, 102, 101 and 100 receive 10, 11, 12 and 13,
    // so reading from column 100 gives them reversed.
    run(cmd_zoom, {0, 0, 103, 200, 4, 1, -4, 1});
    const uint8_t* row = &buffer[200 * 640 + 100];
    // The parentheses round the braced list keep the preprocessor from splitting the macro
    // argument at its commas.
    EXPECT_EQ(std::vector<uint8_t>(row, row + 4), (std::vector<uint8_t>{13, 12, 11, 10}));
}

TEST_F(ZoomExamples, KeyedLeavesTheDestinationWhereTheSourceIsTheKey) {
    buffer[0] = 0;
    buffer[1] = 9;
    buffer[640 * 300] = 44;
    buffer[640 * 300 + 1] = 45;
    // The last two operands switch keying on with key 0. The first source byte is 0, so 44
    // survives; the second is 9 and replaces 45.
    run(cmd_zoom, {0, 0, 0, 300, 2, 1, 2, 1, 1, 0});
    EXPECT_EQ(buffer[640 * 300], 44);
    EXPECT_EQ(buffer[640 * 300 + 1], 9);
}

TEST_F(ZoomExamples, DoubleWidthRepeatsEverySourceByte) {
    for (int x = 0; x < 3; ++x) buffer[x] = static_cast<uint8_t>(1 + x);
    // Three source bytes spread over six columns, so column x takes source byte x / 2.
    run(cmd_zoom, {0, 0, 0, 100, 3, 1, 6, 1});
    const uint8_t* row = &buffer[100 * 640];
    EXPECT_EQ(std::vector<uint8_t>(row, row + 6), (std::vector<uint8_t>{1, 1, 2, 2, 3, 3}));
}

}  // namespace
