/*
 * Writes and reads single bytes and two-byte words in the 640 by 600 drawing buffer. Coordinates
 * become one linear position, y * 640 + x, and that position, not x or y alone, decides whether an
 * access is inside. Writes are compared with a copy of the buffer, reads with the script variable
 * they fill.
 */
#include "command_fixture.h"
#include "interpreter/commands.h"

namespace {

class PixelTest : public CommandTest {};

TEST_F(PixelTest, PsetWritesTheLowByteAtTheLinearPosition) {
    // An x outside the row still counts when the sum is inside: (-1, 1) is 640 - 1 = 639.
    struct {
        int32_t x, y;
        int64_t position;  // -1: outside, nothing written
    } cases[] = {
        {0, 0, 0},   {639, 599, 383999},  {-1, 1, 639},    {640, 0, 640},      {0, 600, -1},
        {-1, 0, -1}, {383999, 0, 383999}, {384000, 0, -1}, {INT32_MIN, 0, -1}, {0, -1, -1},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = buffer;
        run(cmd_pset, {c.x, c.y, 0x1AB});
        std::vector<uint8_t> expected = before;
        if (c.position >= 0) expected[c.position] = 0xAB;
        EXPECT_TRUE(buffer == expected) << c.x << "," << c.y;
        buffer = before;
    }
}

TEST_F(PixelTest, PsetwWritesLowByteFirstAndStopsOneBeforeTheEnd) {
    run(cmd_psetw, {10, 2, 0x12345678});
    // Row 2, column 10 is 2 * 640 + 10 = 1290; the upper 16 bits of the value are dropped.
    EXPECT_EQ(buffer[1290], 0x78);
    EXPECT_EQ(buffer[1291], 0x56);
    const std::vector<uint8_t> before = buffer;
    run(cmd_psetw, {639, 599, 0x1111});  // the second byte would lie outside
    run(cmd_psetw, {-1, 0, 0x1111});
    EXPECT_TRUE(buffer == before);
    run(cmd_psetw, {638, 599, 0xBEEF});
    EXPECT_EQ(buffer[383998], 0xEF);
    EXPECT_EQ(buffer[383999], 0xBE);
}

TEST_F(PixelTest, PointReadsUnsignedAndPointwSigned) {
    buffer[5000] = 0xFF;
    buffer[5001] = 0xFF;
    buffer[383999] = 0x80;
    run(cmd_point, {1, 5000, 0});
    run(cmd_pointw, {2, 5000, 0});
    run(cmd_point, {3, 639, 599});
    buffer[7] = 0x34;
    buffer[8] = 0x12;
    run(cmd_pointw, {4, 7, 0});
    EXPECT_EQ(expressions.variables[1], 255);
    EXPECT_EQ(expressions.variables[2], -1);
    EXPECT_EQ(expressions.variables[3], 0x80);
    EXPECT_EQ(expressions.variables[4], 0x1234);
}

TEST_F(PixelTest, PointOutsideLeavesTheVariable) {
    expressions.variables[9] = 77;
    const int32_t positions[][2] = {{0, 600}, {-1, 0}, {640 * 600, 0}, {0, 1000}};
    for (const auto& p : positions) {
        run(cmd_point, {9, p[0], p[1]});
        run(cmd_pointw, {9, p[0], p[1]});
    }
    // The last byte is readable by point, but a word starting there would need one byte more.
    run(cmd_pointw, {9, 639, 599});
    EXPECT_EQ(expressions.variables[9], 77);
}

}  // namespace
