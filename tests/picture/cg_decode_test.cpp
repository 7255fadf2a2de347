#include <gtest/gtest.h>

#include <random>

#include "cg_reference.h"
#include "cg_test_util.h"
#include "picture/cg.h"
#include "picture/cg_fast.h"
#include "picture/cg_opcodes.h"
#include "picture/frame_buffer.h"

namespace {

const CgWalkForm WALKS[] = {CgWalkForm::Plain, CgWalkForm::Wide, CgWalkForm::Chosen};

// The fifth 0xFF finishes a picture, so appending this and one more byte fixes the return value.
// At namespace scope the array behind the list lives as long as the list itself.
const std::initializer_list<int> FIVE_ENDS = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Copies without a bounds check, so at + n must not pass the end of buf.
std::vector<uint8_t> bytes_at(const std::vector<uint8_t>& buf, size_t at, size_t n) {
    return std::vector<uint8_t>(buf.begin() + at, buf.begin() + at + n);
}

// The two bytes after the last band end are read in two ways: the decoder returns the low byte, 2,
// and cg_parameter the whole word, 0x0102 = 258.
TEST(CgDecode, EmptyBandsDrawNothingAndGiveTheParameter) {
    auto s = cg_stream(FIVE_ENDS);
    append(s, {0x02, 0x01});
    std::vector<uint8_t> buf(FB_BYTES, 7), before = buf;
    EXPECT_EQ(decode_into(buf, s, 0, 0), 2);
    EXPECT_EQ(cg_parameter(s.data(), s.size()), 258);
    EXPECT_EQ(buf, before);
}

// Drawn from pixel 10 of row 3: 0xF2 gives 5 9, 0xD2 swaps the pair to 9 5, and 0x00 repeats it.
// 0xFB takes nibble 1 of 0x21 (A[1] = 1) and 0xFC the pending 2 (B[2] = 18). 0xF3 skips one pair,
// and 0xD1 then doubles the pixel to its left, which is a skipped 7.
TEST(CgDecode, MixedInstructionsWithSharedNibbleAndSkip) {
    auto s = cg_stream({0xF2, 0x05, 0x09, 0xD2, 0x00, 0xFB, 0x21, 0xFC, 0xF3, 0x01, 0xD1});
    append(s, FIVE_ENDS);
    append(s, {0x02, 0x01});
    std::vector<uint8_t> buf(FB_BYTES, 7);
    EXPECT_EQ(decode_into(buf, s, 10, 3), 2);
    std::vector<uint8_t> want = {5, 9, 9, 5, 9, 5, 1, 1, 18, 18, 7, 7, 7, 7};
    size_t at = 3 * 640 + 10;
    EXPECT_EQ(bytes_at(buf, at, want.size()), want);
    // Pixels outside the expected run must keep the background, which shows a wrong start or a
    // stray write.
    for (size_t i = 0; i < buf.size(); ++i)
        if (i < at || i >= at + want.size()) {
            ASSERT_EQ(buf[i], 7) << i;
        }
}

// The result must be 0 and not 2, since 0xFE ends the picture before the literal pair, the band
// ends and the parameter byte are reached.
TEST(CgDecode, EndOfPictureStopsAtOnce) {
    auto s = cg_stream({0xFE, 0xFD, 0x33});
    append(s, FIVE_ENDS);
    append(s, {0x02, 0x01});
    std::vector<uint8_t> buf(FB_BYTES, 4), before = buf;
    EXPECT_EQ(decode_into(buf, s, 0, 0), 0);
    EXPECT_EQ(buf, before);
}

// Below 0xD0, op % 13 from 0 to 7 copies one more pair than its value, and op / 13 = 0 copies from
// two pixels back. So 0x07 adds 8 pairs to the literal one: pixels 0 to 17 alternate 5 and 9, and
// pixel 18 is untouched.
TEST(CgDecode, PairRunsRepeatThePreviousPair) {
    struct Case {
        int op;
        int pairs;
    } cases[] = {{0x07, 8}, {0x00, 1}};
    for (const Case& c : cases) {
        auto s = cg_stream({0xF2, 5, 9, c.op, 0xFE});
        std::vector<uint8_t> buf(FB_BYTES, 1);
        decode_into(buf, s, 0, 0);
        for (int i = 0; i < 2 * (c.pairs + 1); ++i) EXPECT_EQ(buf[i], i % 2 ? 9 : 5) << c.op;
        EXPECT_EQ(buf[2 * (c.pairs + 1)], 1) << c.op;
    }
}

TEST(CgDecode, NibbleLeftOverIsUsedLaterButNotAcrossABandEnd) {
    // 0x08 0x3A: 29 pairs, nibble 3 pending; the next 0x08 takes it: 15 pairs.
    auto same_band = cg_stream({0xF2, 5, 9, 0x08, 0x3A, 0xF2, 6, 6, 0x08, 0xFE});
    // The literal pair and 29 copies fill pixels 0 to 59. The pair of sixes takes 60 and 61, and
    // its 15 copies end at pixel 91.
    std::vector<uint8_t> buf(FB_BYTES, 1);
    decode_into(buf, same_band, 0, 0);
    EXPECT_EQ(buf[2 * 30 - 1], 9);
    EXPECT_EQ(buf[2 * 30], 6);
    EXPECT_EQ(buf[2 * 31 + 2 * 15 - 1], 6);
    EXPECT_EQ(buf[2 * 31 + 2 * 15], 1);

    // After a band end the 0x08 reads a fresh byte (0x01: 2 * 1 + 9 pairs).
    auto next_band = cg_stream({0xF2, 5, 9, 0x08, 0x3A, 0xFF, 0xF2, 6, 6, 0x08, 0x01, 0xFE});
    // The background is reset so that pixels from the first stream can't satisfy or spoil the
    // checks on the second.
    std::fill(buf.begin(), buf.end(), 1);
    decode_into(buf, next_band, 0, 0);
    // A band is 100 rows of 640 pixels. One literal and 11 copied pairs end at pixel 23 of the
    // second band; a nibble 3 carried over would give 15 copies and overwrite pixel 24.
    size_t band2 = 64000;
    EXPECT_EQ(buf[band2 + 2 * 12 - 1], 6);
    EXPECT_EQ(buf[band2 + 2 * 12], 1);
}

// 0xF4 counts single pixels, low byte first, unlike 0xF3, which counts pairs. A skip of 1 puts the
// following pairs at columns 1 and 3.
TEST(CgDecode, OddSkipMovesPairsToOddColumns) {
    auto s = cg_stream({0xF4, 0x01, 0x00, 0xF2, 5, 9, 0xFD, 3, 0xFE});
    std::vector<uint8_t> buf(FB_BYTES, 0);
    decode_into(buf, s, 0, 0);
    EXPECT_EQ(bytes_at(buf, 0, 6), (std::vector<uint8_t>{0, 5, 9, 3, 3, 0}));
}

// 0xF5 and 0xF7 write just the left pixel of a pair, 0xF9 and 0xFA just the right one, yet each
// moves on by two. The background 7 must show through at the other pixel.
TEST(CgDecode, SinglePixelFormsLeaveTheOtherPixel) {
    auto s = cg_stream({0xF5, 0x52, 0xF9, 0xF7, 0x80, 0xFA, 0x81, 0xFE});
    std::vector<uint8_t> buf(FB_BYTES, 7);
    decode_into(buf, s, 0, 0);
    // F5 takes nibble 2 (A[2]), F9 the pending 5 (B[5] = 21).
    EXPECT_EQ(bytes_at(buf, 0, 8), (std::vector<uint8_t>{2, 7, 7, 21, 0x80, 7, 7, 0x81}));
}

// After the first copy the position is pixel 4, so a skip of 0x027C = 636 leads to pixel 640, the
// start of row 1. There 0x4E (group 78 / 13 = 6, distance 640) fetches the pair above. Two
// backgrounds are used because a decoder that took skipped pixels for a fixed value would pass
// with neither.
TEST(CgDecode, CopiesFromSkippedPixelsShowTheBackground) {
    // Skip a pair, then copy it (group 0) and the row above (group 6).
    auto s = cg_stream({0xF3, 1, 0x00, 0xF4, 0x7C, 0x02, 0x4E, 0xFE});
    std::vector<uint8_t> one = patterned(FB_BYTES, 1), two = patterned(FB_BYTES, 2);
    auto ref_one = one, ref_two = two;
    decode_into(one, s, 0, 0);
    decode_into(two, s, 0, 0);
    EXPECT_EQ(bytes_at(one, 2, 2), bytes_at(ref_one, 0, 2));
    EXPECT_EQ(bytes_at(two, 2, 2), bytes_at(ref_two, 0, 2));
    // Guards the test itself: if the two backgrounds agreed here, the checks above would prove
    // little.
    EXPECT_NE(bytes_at(one, 2, 2), bytes_at(two, 2, 2));
    EXPECT_EQ(bytes_at(one, 640, 2), bytes_at(ref_one, 0, 2));
}

TEST(CgDecode, BandedPictureFillsExactlyItsRectangle) {
    // 320 x 240 of literal pairs in three bands, the rest of each row skipped.
    std::vector<uint8_t> s = cg_stream({});
    for (int band = 0; band < 3; ++band) {
        int rows = band < 2 ? 100 : 40;
        for (int r = 0; r < rows; ++r) {
            // One literal a pair, with the value row + pair index modulo 256, so that a shift by a
            // row or a pair changes the picture.
            for (int c = 0; c < 160; ++c) append(s, {0xFD, (band * 100 + r + c) & 0xFF});
            // Skipping 160 pairs moves from column 320 to the next row. The last row of a band
            // needs no skip, because the band end sets the position from the band's start.
            if (r + 1 < rows) append(s, {0xF3, 160});
        }
        append(s, {0xFF});
    }
    // The loop has written three band ends, and these two make five. The 9 after them is the
    // result.
    append(s, {0xFF, 0xFF, 0x09, 0x00});
    std::vector<uint8_t> buf = patterned(FB_BYTES), before = buf;
    EXPECT_EQ(decode_into(buf, s, 0, 0), 9);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 640; ++x) {
            size_t i = y * 640 + x;
            int want = y < 240 && x < 320 ? (y + x / 2) & 0xFF : before[i];
            ASSERT_EQ(buf[i], want) << x << "," << y;
        }
}

// Every opcode with a spread of operand bytes, at even and odd positions,
// against the reference decoder.
TEST(CgDecode, EveryOpcodeMatchesTheReference) {
    // The values cover nibbles that differ, a zero count, and 0xFF, which becomes a band end when
    // the instruction before it has no operand.
    const int operands[][2] = {
        {0x00, 0x00}, {0x3A, 0x01}, {0xFF, 0x00}, {0x81, 0x02}, {0x5C, 0xE7}};
    // Even and odd columns, and the last column, where a pair runs on into the next row.
    const int32_t positions[][2] = {{100, 30}, {101, 30}, {3, 20}, {639, 11}};
    for (int op = 0; op < 0xFE; ++op) {
        for (auto& o : operands) {
            for (auto& at : positions) {
                // A literal pair first, then the instruction twice (the
                // second may take a pending nibble), then a pair that reads
                // P1/P2, so the position after each instruction shows.
                auto s = patterned(32, op + 7);
                // An opcode that needs fewer operand bytes leaves the rest to be decoded as
                // instructions. Both decoders must read them alike, so no padding is needed.
                append(s, {0xF2, 0x11, 0x22, op, o[0], o[1], op, o[1], o[0], 0xD2});
                append(s, FIVE_ENDS);
                append(s, {0x44, 0x00});
                // The buffer has 64 rows, fewer than the 100 of a band, so whatever follows a band
                // end lands past its end and must be dropped.
                std::vector<uint8_t> got = patterned(640 * 64, op), want = got;
                int r_got = decode_into(got, s, at[0], at[1]);
                int r_want = reference_decode(want, s, at[0], at[1]);
                ASSERT_EQ(r_got, r_want) << std::hex << "op " << op;
                ASSERT_TRUE(got == want) << std::hex << "op " << op << " operand " << o[0] << " at "
                                         << std::dec << at[0] << "," << at[1];
            }
        }
    }
}

// Random instruction streams at random places (inside, across every edge and
// outside the buffer), into the full buffer and into a 640 x 240 one, against
// the reference; the bytes around the smaller buffer must stay untouched.
TEST(CgDecode, RandomStreamsMatchTheReferenceAndStayInsideTheBuffer) {
    // Every form of the fast path's walk (see cg_fast.h).
    for (const CgWalkForm form : WALKS) {
        if (!cg_fast_set_walk(form)) continue;
        SCOPED_TRACE(static_cast<int>(form));
        std::mt19937 rng(20261218);
        const size_t guard = 8192;
        for (int round = 0; round < 1500; ++round) {
            size_t bytes = round % 3 == 0 ? 640 * 240 : round % 3 == 1 ? FB_BYTES : 640 * 7 + 3;
            std::vector<uint8_t> s = patterned(32, round);
            int n = 1 + rng() % 200;
            for (int i = 0; i < n; ++i) {
                unsigned pick = rng() % 100;
                if (pick < 4)
                    s.push_back(0xFF);
                else if (pick < 5)
                    s.push_back(0xFE);
                else
                    s.push_back(static_cast<uint8_t>(rng()));
            }
            if (round % 2) append(s, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x21, 0x43});
            int32_t x, y;
            switch (round % 5) {
                case 0:
                    x = rng() % 640;
                    y = rng() % 600;
                    break;
                case 1:
                    x = rng() % 640;
                    y = -static_cast<int32_t>(rng() % 30);
                    break;
                case 2:
                    x = -static_cast<int32_t>(rng() % 700);
                    y = rng() % 20;
                    break;
                case 3:
                    x = rng() % 640;
                    y = static_cast<int32_t>(bytes / 640) - 3;
                    break;
                default:
                    x = static_cast<int32_t>(rng());
                    y = static_cast<int32_t>(rng());
                    break;
            }
            std::vector<uint8_t> outer = patterned(bytes + 2 * guard, round);
            std::vector<uint8_t> want(outer.begin() + guard, outer.begin() + guard + bytes);
            int r_want = reference_decode(want, s, x, y);

            uint8_t* saved = frame_buffer;
            uint32_t saved_bytes = frame_buffer_bytes;
            frame_buffer = outer.data() + guard;
            frame_buffer_bytes = static_cast<uint32_t>(bytes);
            int r_got = cg_decode(x, y, s.data(), s.size());
            frame_buffer = saved;
            frame_buffer_bytes = saved_bytes;

            std::vector<uint8_t> fresh = patterned(bytes + 2 * guard, round);
            ASSERT_TRUE(std::equal(outer.begin(), outer.begin() + guard, fresh.begin()))
                << "round " << round;
            ASSERT_TRUE(std::equal(outer.end() - guard, outer.end(), fresh.end() - guard))
                << "round " << round;
            ASSERT_EQ(r_got, r_want) << "round " << round;
            ASSERT_TRUE(std::equal(want.begin(), want.end(), outer.begin() + guard))
                << "round " << round << " at " << x << "," << y;
        }
    }
    cg_fast_set_walk(CgWalkForm::Chosen);
}

// Copies and pairs that reach each edge of the buffer: only the part inside
// changes, sources outside read as 0.
TEST(CgDecode, InstructionsAcrossTheEdgesAreClipped) {
    // Two cases in numbers: 0xC3 + 12 copies 256 pairs from 5120 pixels back, and from offset 4490
    // all its sources lie before the buffer. The word copy from column 600 of the last row asks
    // for 510 pixels, of which 38 fit.
    const size_t bytes = 640 * 240;
    struct Case {
        const char* what;
        int32_t x, y;
        std::initializer_list<int> body;
    } cases[] = {
        {"copy from above the top", 0, 0, {0x4E + 7}},
        {"eight rows up near the top", 10, 7, {0xC3 + 12, 0x00, 0x01}},
        {"row above on row 0", 0, 0, {0xDF, 0xE1, 0xE5, 0x03}},
        {"pair before the start", -1, 0, {0xFD, 0x44, 0xD2, 0xD1}},
        {"word copy across the end", 600, 239, {0xF2, 1, 2, 0x0C, 0xFF, 0x00}},
        {"pair across the end", 639, 239, {0xFD, 0x44}},
        {"skip out and back is impossible", 0, 239, {0xF4, 0xFF, 0xFF, 0xFD, 0x44}},
        {"entirely before", -2000, -3, {0xF2, 1, 2, 0x0B, 0x00}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> s = cg_stream(c.body);
        append(s, {0xFE});
        std::vector<uint8_t> got = patterned(bytes, 3), want = got;
        EXPECT_EQ(decode_into(got, s, c.x, c.y), reference_decode(want, s, c.x, c.y)) << c.what;
        EXPECT_TRUE(got == want) << c.what;
    }
    // The copy from above row 0 writes zeros.
    std::vector<uint8_t> buf(bytes, 9);
    // 0x4E + 7 copies 8 pairs from the row above, so 16 pixels become 0 and the seventeenth keeps
    // its 9.
    auto s = cg_stream({0x4E + 7, 0xFE});
    decode_into(buf, s, 0, 0);
    EXPECT_EQ(bytes_at(buf, 0, 17),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}));
}

// Every prefix of a stream: an instruction cut short ends the picture with 0
// and everything before it is drawn.
TEST(CgDecode, TruncatedStreamsEndLikeEndOfPicture) {
    // The nibbles decide how this reads. 0x3A leaves 3 pending for 0xFB, so 0x21 runs as a copy;
    // 0xFC then reads 0xEE and leaves 14 for 0xD3. The 0xFF after 0xD3 is therefore a band end,
    // and the last four bring the count to five.
    auto full =
        cg_stream({0xF2, 5,    9,    0x08, 0x3A, 0x0C, 0x10, 0x00, 0xFB, 0x21, 0xFC, 0xEE, 0x12,
                   0xF4, 0x03, 0x00, 0xD3, 0xFF, 0xF2, 1,    2,    0xFF, 0xFF, 0xFF, 0xFF, 0x07});
    // Lengths below 32 cut into the tables and must draw nothing. With just the last byte missing,
    // all five bands end but the result is still 0.
    for (size_t len = 0; len <= full.size(); ++len) {
        std::vector<uint8_t> s(full.begin(), full.begin() + len);
        std::vector<uint8_t> got = patterned(FB_BYTES, 5), want = got;
        int r = decode_into(got, s, 2, 1);
        EXPECT_EQ(r, reference_decode(want, s, 2, 1)) << len;
        EXPECT_EQ(r, len == full.size() ? 7 : 0) << len;
        EXPECT_TRUE(got == want) << len;
    }
}

// The stream must still be walked with no buffer: 0x0C takes two of the 0xFF bytes as its count,
// the other five end the bands, and 3 is returned. EXPECT carries on after a failure, so the
// pointer is restored either way.
TEST(CgDecode, NoFrameBufferDrawsNothing) {
    auto s = cg_stream({0xF2, 5, 9, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0});
    uint8_t* saved = frame_buffer;
    frame_buffer = nullptr;
    EXPECT_EQ(cg_decode(0, 0, s.data(), s.size()), 3);
    frame_buffer = saved;
}

}  // namespace

// Long streams (several chunks of the fast path) of weighted instruction
// mixes: mostly pairs, pairs mixed with copies, nibble-heavy, copies and
// skips reaching the buffer's start and end, against the reference.
TEST(CgDecode, LongStreamsOfEachMixMatchTheReference) {
    // Every form of the fast path's walk (see cg_fast.h).
    for (const CgWalkForm form : WALKS) {
        if (!cg_fast_set_walk(form)) continue;
        SCOPED_TRACE(static_cast<int>(form));
        std::mt19937 rng(7);
        auto pick_pair = [&] {
            unsigned op;
            do op = 0xD0 + rng() % 46;  // D0..FD
            while (op == 0xF3 || op == 0xF4);
            return op;
        };
        auto pick_nibble = [&] {
            static const unsigned ops[] = {
                0xD3, 0xD4, 0xD6, 0xD7, 0xD9,       0xDA,       0xDC,      0xDD, 0xE2,
                0xE3, 0xE5, 0xE6, 0xE8, 0xE9,       0xEB,       0xEC,      0xF5, 0xF6,
                0xF8, 0xF9, 0xFB, 0xFC, 13 * 3 + 8, 13 * 9 + 9, 13 * 0 + 8};
            return ops[rng() % (sizeof ops / sizeof ops[0])];
        };
        for (int round = 0; round < 120; ++round) {
            const int mix = round % 4;
            std::vector<uint8_t> s = patterned(32, round + 99);
            const int n = 1500 + static_cast<int>(rng() % 4000);
            for (int i = 0; i < n; ++i) {
                const unsigned r = rng() % 100;
                unsigned op;
                if (mix == 0)
                    op = r < 92   ? pick_pair()
                         : r < 97 ? 13 * (rng() % 16)
                                  : 13 * (rng() % 16) + 1 + rng() % 7;
                else if (mix == 1)
                    op = r < 60   ? pick_pair()
                         : r < 90 ? 13 * (rng() % 16) + rng() % 8
                                  : 13 * (rng() % 16) + 8 + rng() % 5;
                else if (mix == 2)
                    op = r < 80 ? pick_nibble() : pick_pair();
                else
                    op = r < 70   ? pick_pair()
                         : r < 80 ? 0xF3
                         : r < 83 ? 0xF4
                                  : 13 * (rng() % 16) + rng() % 13;
                s.push_back(static_cast<uint8_t>(op));
                // Operand bytes: small for the long forms, so that pictures stay
                // on the buffer mostly; anything for the rest.
                const bool long_copy = op < CG_OP_PAIRS && op % 13 >= 10;
                s.push_back(static_cast<uint8_t>(long_copy || op == 0xF4 ? rng() % 24 : rng()));
                if (op == 0xF2 || (op < CG_OP_PAIRS && op % 13 == 12) || op == 0xF4 ||
                    rng() % 4 == 0)
                    s.push_back(static_cast<uint8_t>(op == 0xF4 || long_copy ? 0 : rng()));
                if (i % 700 == 699) s.push_back(0xFF);
            }
            append(s, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12});
            const int32_t x = static_cast<int32_t>(rng() % 640);
            const int32_t y = round % 3 == 0 ? static_cast<int32_t>(rng() % 200)
                                             : 300 + static_cast<int32_t>(rng() % 300);
            std::vector<uint8_t> want = patterned(FB_BYTES, round), got = want;
            const int r_want = reference_decode(want, s, x, y);
            const int r_got = decode_into(got, s, x, y);
            ASSERT_EQ(r_got, r_want) << "round " << round;
            ASSERT_TRUE(want == got)
                << "round " << round << " mix " << mix << " at " << x << "," << y;
        }
    }
    cg_fast_set_walk(CgWalkForm::Chosen);
}
