/*
 * Checks cg_parameter, which walks a stream's instructions without drawing and returns the
 * little-endian word after the fifth band end, or 0 if the stream stops first. One test uses fixed
 * streams, the other compares the low byte of that word with what cg_decode returns for random
 * streams. The two part ways at 0xFE, which ends the decoder's picture but is a plain instruction
 * to the walk.
 */
#include <gtest/gtest.h>

#include <random>

#include "cg_reference.h"
#include "cg_test_util.h"
#include "picture/cg.h"

namespace {

TEST(CgParameter, WalksOperandsByKind) {
    struct Case {
        const char* what;
        std::initializer_list<int> body;
        int want;
    } cases[] = {
        {"empty bands", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01}, 258},
        // Two nibble operands share a byte; a word and 0xF2 take two bytes.
        {"shared nibble", {0xD3, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12}, 0x1234},
        {"nibble reset at band end",
         {0xD3, 0x11, 0xFF, 0xD3, 0x22, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0},
         5},
        {"operands look like band ends",
         {0xF2, 0xFF, 0xFF, 0xF4, 0xFF, 0xFF, 0x0C, 0xFF, 0xFF, 0xFD, 0xFF,
          0x0A, 0xFF, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x80},
         0x8001},
        {"0xFE is an instruction without operands",
         {0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x00},
         16},
        {"ends before the fifth band end", {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"ends inside an operand", {0xFF, 0xFF, 0xFF, 0xFF, 0xF2, 0xFF}, 0},
        {"only the low byte", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 7},
        {"no parameter word", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
    };
    for (const Case& c : cases) {
        auto s = cg_stream(c.body);
        EXPECT_EQ(cg_parameter(s.data(), s.size()), c.want) << c.what;
    }
    // More than five 0xFF bytes, but all within the 32 bytes of the tables, so none counts as a
    // band end.
    std::vector<uint8_t> tables_only(20, 0xFF);
    EXPECT_EQ(cg_parameter(tables_only.data(), tables_only.size()), 0);
}

// For streams without 0xFE that reach the fifth band end, the decoder's
// result is the low byte of the word the walk finds.
TEST(CgParameter, AgreesWithTheDecoder) {
    std::mt19937 rng(7);
    int checked = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> s = cg_stream({});
        int n = rng() % 60;
        for (int i = 0; i < n; ++i) {
            uint8_t b = static_cast<uint8_t>(rng());
            if (b == 0xFE) b = 0xF3;
            if (rng() % 12 == 0) b = 0xFF;
            s.push_back(b);
        }
        // Six band ends, so that five remain if an unfinished instruction takes the first as its
        // operand.
        append(s, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, static_cast<int>(rng() & 0xFF), 0x5A});
        // The random parameter byte can still be 0xFE.
        if (std::find(s.begin() + 32, s.end(), 0xFE) != s.end()) continue;
        std::vector<uint8_t> buf(640 * 100);
        int r = decode_into(buf, s, 0, 0);
        int p = cg_parameter(s.data(), s.size());
        std::vector<uint8_t> ref(640 * 100);
        ReferenceDecode walk{ref, s};
        // A true parameter of 0 is skipped here too.
        if (walk.run(0, 0) == 0 && r == 0) continue;  // ended early in the middle
        EXPECT_EQ(r, p & 0xFF) << round;
        ++checked;
    }
    // Makes sure that the skipped rounds leave enough comparisons to mean something.
    EXPECT_GT(checked, 1000);
}

}  // namespace
