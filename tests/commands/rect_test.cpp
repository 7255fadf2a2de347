/*
 * Runs rectangle copy, shifted OR, box fill and zoom on the shared drawing buffer. The table cases
 * compare the whole buffer with a reference routine applied to a copy, so for overlapping areas
 * the order in which bytes move matters too. The hand-written examples pin down shift counts, box
 * corners and oversized rows, and send extreme operands through copy, OR and zoom.
 */
#include <algorithm>
#include <climits>

#include "command_fixture.h"
#include "drawing_reference.h"
#include "interpreter/commands.h"
#include "support/test_name.h"

namespace {

using drawing_reference::reference_rect;

struct RectCase {
    const char* name;
    int32_t sx, sy, dx, dy, w, h, shift;
};

// Coordinates may leave their row or the buffer, because a position is y * 640 + x. Source (-1, 1)
// is byte 639, the end of row 0. Destination (-10, -2) puts its third row at byte -10, so 40 of
// that row's 50 bytes are inside.
const RectCase RECT_CASES[] = {
    {"apart", 0, 0, 100, 300, 200, 150, 7},
    {"odd width", 3, 5, 101, 301, 7, 9, 1},
    {"whole rows", 0, 0, 0, 300, 640, 200, 2},
    {"down one row overlapping", 0, 0, 0, 1, 640, 20, 3},
    {"right two bytes overlapping", 10, 10, 12, 10, 50, 5, 4},
    {"right one byte overlapping, odd width", 10, 10, 11, 10, 51, 5, 1},
    {"right three bytes across the start", -3, 0, 0, 0, 47, 3, 1},
    {"right five bytes overlapping", 10, 10, 15, 10, 50, 5, 2},
    {"left one byte overlapping", 11, 10, 10, 10, 50, 5, 1},
    {"in place", 20, 20, 20, 20, 33, 17, 1},
    {"source x -1 reads the row above", -1, 1, 300, 300, 10, 4, 0},
    {"wider than a row", 0, 0, 0, 200, 1000, 3, 2},
    {"destination crosses the buffer start", 0, 100, -10, -2, 50, 6, 0},
    {"source crosses the buffer start", -20, -2, 100, 100, 40, 8, 0},
    {"destination crosses the buffer end", 0, 0, 620, 597, 40, 8, 1},
    {"source crosses the buffer end", 600, 596, 10, 10, 100, 10, 0},
    {"entirely outside", 0, 0, 0, 600, 100, 10, 0},
    {"zero width", 0, 0, 10, 10, 0, 10, 0},
    {"negative height", 0, 0, 10, 10, 10, -3, 0},
    {"negative odd width", -3, 0, 512, 0, -217, 768, 0},
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.name;
}

class RectTest : public CommandTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectTest, CopyMatchesTheByteOrder) {
    const RectCase& c = GetParam();
    std::vector<uint8_t> expected = buffer;
    // The copy command takes no shift, so the case's shift is left out on both sides.
    reference_rect(expected, false, c.sx, c.sy, c.dx, c.dy, c.w, c.h, 0);
    run(cmd_m, {c.sx, c.sy, c.dx, c.dy, c.w, c.h});
    expect_buffer_is(expected);
}

TEST_P(RectTest, OrMatchesTheByteOrder) {
    const RectCase& c = GetParam();
    std::vector<uint8_t> expected = buffer;
    reference_rect(expected, true, c.sx, c.sy, c.dx, c.dy, c.w, c.h, c.shift);
    run(cmd_orm, {c.sx, c.sy, c.dx, c.dy, c.w, c.h, c.shift});
    expect_buffer_is(expected);
}

// GoogleTest accepts no spaces or commas in a parameter name, and the case names contain both, so
// they pass through test_name.
INSTANTIATE_TEST_SUITE_P(Cases, RectTest, ::testing::ValuesIn(RECT_CASES),
                         [](const auto& info) { return test_name(info.param.name); });

class RectExamples : public CommandTest {};

TEST_F(RectExamples, OrmShiftsTheSourceLeftAndDropsHighBits) {
    // The shift count works modulo 32: 36 and -28 both act as 4. 0x0F shifted by 4 is 0xF0, and OR
    // with 0x01 gives 0xF1; a shift by 8 pushes every bit out of the byte.
    struct {
        int32_t shift;
        uint8_t result;
    } cases[] = {{4, 0xF1}, {0, 0x0F}, {1, 0x1F}, {7, 0x81}, {8, 0x01}, {36, 0xF1}, {-28, 0xF1}};
    for (const auto& c : cases) {
        buffer[0] = 0x0F;
        // The destination is set again in each pass, since OR would otherwise pile up earlier
        // results.
        buffer[1000] = 0x01;
        run(cmd_orm, {0, 0, 1000, 0, 1, 1, c.shift});
        EXPECT_EQ(buffer[1000], c.result) << "shift " << c.shift;
    }
}

TEST_F(RectExamples, BoxFillsInclusiveCornersInEitherOrder) {
    std::vector<uint8_t> expected = buffer;
    for (int y = 10; y <= 20; ++y)
        for (int x = 30; x <= 35; ++x) expected[y * 640 + x] = 0xFF;
    run(cmd_box, {35, 20, 30, 10, 0x1FF});
    EXPECT_TRUE(buffer == expected);
}

TEST_F(RectExamples, BoxOutsideTheBufferDoesNothing) {
    const std::vector<uint8_t> before = buffer;
    // The box checks each corner's x and y by themselves and is dropped whole, not clipped. Corner
    // (640, 10) fails although its linear position 7040 is inside the buffer.
    const int32_t cases[][4] = {
        {0, 0, 640, 10}, {-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, 10, 600}, {639, 600, 0, 0}};
    for (const auto& c : cases) {
        run(cmd_box, {c[0], c[1], c[2], c[3], 7});
        EXPECT_TRUE(buffer == before) << c[0] << "," << c[1] << "," << c[2] << "," << c[3];
    }
}

TEST_F(RectExamples, BoxFillsTheWholeBuffer) {
    run(cmd_box, {0, 0, 639, 599, 3});
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 3; }));
}

TEST_F(RectExamples, RowsLongerThanTheBufferAreIgnored) {
    const std::vector<uint8_t> before = buffer;
    run(cmd_m, {0, 0, 0, 1, FB_BYTES + 1, 1});
    run(cmd_orm, {0, 0, 0, 1, FB_BYTES + 1, 1, 1});
    run(cmd_zoom, {0, 0, 0, 1, 10, 1, FB_BYTES + 1, 1});
    // A negative width runs left from dx, so dx lies beyond the end to make the mirrored row cross
    // the buffer.
    run(cmd_zoom, {0, 0, FB_BYTES + 10, 1, 10, 1, -(FB_BYTES + 1), 1});
    EXPECT_TRUE(buffer == before);
}

// Sizes far beyond the buffer must stay inside it and finish quickly.
TEST_F(RectExamples, ExtremeOperandsStayInsideTheBuffer) {
    const int32_t cases[][8] = {
        {0, 0, 0, 0, INT_MAX, 2, 1, 0},
        {0, 0, 10, 10, 700, INT_MAX, 1, 0},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1, 0},
        {0, 0, -640 * 600, 0, 640 * 600 * 2, 1, 1, 0},
        {0, 0, 0, -300, 20000, INT_MAX, 1, 0},
    };
    for (const auto& c : cases) {
        run(cmd_m, {c[0], c[1], c[2], c[3], c[4], c[5]});
        run(cmd_orm, {c[0], c[1], c[2], c[3], c[4], c[5], c[6]});
    }
    const int32_t zooms[][8] = {
        {0, 0, 0, 0, 5, 5, INT_MIN, 3},
        {0, 0, 0, 0, INT_MAX, INT_MAX, 2, INT_MIN},
        {INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MAX, -1, -1},
        {0, 0, 0, 0, 640, 600, 100000, 2},
        {0, 0, 0, -300, 7, 3, 20000, INT_MAX},
    };
    for (const auto& z : zooms)
        run(cmd_zoom, {z[0], z[1], z[2], z[3], z[4], z[5], z[6], z[7], 0, 0});
    // No picture is compared here; the test passes by getting this far without a crash or a hang.
    SUCCEED();
}

}  // namespace
