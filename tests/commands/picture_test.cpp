/*
 * Draws a tiny hand-built CG and reads its parameter word, with the picture data placed in the
 * loaded sections by the fixture. Successful runs are judged by the bytes in the drawing buffer
 * and by the stored parameter value. Failing runs are judged by the fatal message, the stop and
 * repeat flags, and the state that must stay as it was.
 */
#include "command_fixture.h"
#include "interpreter/commands.h"

namespace {

class PictureTest : public CommandTest {
protected:
    // A CG of the two colour tables, one literal pair (5, 9), five band ends
    // and the parameter word 0x0102.
    static void store_picture(int n) {
        std::vector<uint8_t> cg;
        for (int i = 0; i < 32; ++i) cg.push_back(static_cast<uint8_t>(i));
        // The last two bytes are the parameter word, low byte first, so 0x02, 0x01 reads as
        // 0x0102.
        for (uint8_t b : {0xF2, 0x05, 0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01})
            cg.push_back(b);
        PictureEntry& entry = sections.PictureIndex[n];
        entry.offset = store_item(cg);
        entry.length = static_cast<uint32_t>(cg.size());
        entry.present = 1;
    }

    static std::string missing_text(int n) {
        return std::to_string(n) + "番目(" + std::to_string(n + 1) +
               "枚目)のＣＧは存在しないか、認識されてません\n\n"
               "もし存在を認識されてない場合は致命的なバグなので\n作者に知らせてください";
    }
};

TEST_F(PictureTest, DDrawsAtThePositionAndKeepsTheLowParameterByte) {
    store_picture(4);
    run(cmd_d, {4, 10, 3});
    EXPECT_EQ(buffer[3 * 640 + 10], 5);
    EXPECT_EQ(buffer[3 * 640 + 11], 9);
    // Only the low byte of 0x0102 is kept here, whereas getpara stores the whole word.
    EXPECT_EQ(interpreter.para_value, 2);
    EXPECT_FALSE(interpreter.stopped);
}

TEST_F(PictureTest, GetparaReadsTheWholeWordWithoutDrawing) {
    store_picture(0);
    const std::vector<uint8_t> before = buffer;
    run(cmd_getpara, {12, 0});
    EXPECT_EQ(interpreter.para_value, 0x0102);
    EXPECT_EQ(expressions.variables[12], 0x0102);
    EXPECT_TRUE(buffer == before);
}

TEST_F(PictureTest, MissingPictureIsFatalForDAndGetpara) {
    store_picture(0);
    struct {
        void (*handler)();
        std::initializer_list<int32_t> operands;
        // The picture number is held separately because d takes it as first operand and getpara as
        // second, after the variable.
        int32_t number;
    } cases[] = {{cmd_d, {1, 0, 0}, 1},
                 {cmd_d, {-1, 0, 0}, -1},
                 {cmd_d, {1024, 0, 0}, 1024},
                 {cmd_getpara, {5, 7}, 7},
                 {cmd_getpara, {5, 2000}, 2000}};
    const std::vector<uint8_t> before = buffer;
    for (const auto& c : cases) {
        headless_reset();
        interpreter.stopped = false;
        // The marker value 99 shows that a failing command leaves the earlier parameter alone.
        interpreter.para_value = 99;
        run(c.handler, c.operands);
        EXPECT_TRUE(interpreter.stopped);
        EXPECT_TRUE(interpreter.repeat_instruction);
        ASSERT_EQ(headless.messages.size(), 1u);
        EXPECT_EQ(headless.messages[0].caption, "致命的エラー");
        EXPECT_EQ(headless.messages[0].text, missing_text(c.number));
        EXPECT_EQ(interpreter.para_value, 99);
    }
    EXPECT_EQ(expressions.variables[5], 0);
    EXPECT_TRUE(buffer == before);
}

}  // namespace
