// The CG decoder's block path against the reference decoder and against the
// decoder without it: streams of the instructions blocks run (pairs, the
// nibble forms, copies of up to 8 pairs from every distance) with the ones
// they hand on (skips, long copies, band ends, the end mark), at depths where
// blocks run, near the buffer's end and in the stream's last bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cg_reference.h"
#include "cg_test_util.h"
#include "picture/cg_block.h"
#include "picture/cg_opcodes.h"

namespace {

// A stream of n instructions: `stops` in 1000 are skips or long copies (with
// operands that keep the picture mostly on the buffer), the rest pairs,
// nibble forms and short copies; a band end every band_every instructions.
std::vector<uint8_t> block_stream(std::mt19937& rng, int n, unsigned stops, int band_every,
                                  uint32_t seed) {
    std::vector<uint8_t> s = patterned(32, seed);
    for (int i = 0; i < n; ++i) {
        const unsigned r = rng() % 1000;
        unsigned op;
        if (r < stops) {
            const unsigned k = rng() % 3;
            op = k == 0   ? CG_OP_SKIP_PAIRS
                 : k == 1 ? CG_OP_SKIP
                          : 13 * (rng() % 16) + 8 + rng() % 5;
        } else if (r < 600) {
            do op = 0xD0 + rng() % 46;
            while (op == CG_OP_SKIP_PAIRS || op == CG_OP_SKIP);
        } else if (r < 800) {
            op = 13 * (rng() % 16);  // one pair
        } else {
            op = 13 * (rng() % 16) + 1 + rng() % 7;  // 2 to 8 pairs
        }
        s.push_back(static_cast<uint8_t>(op));
        const bool long_copy = op < CG_OP_PAIRS && op % 13 >= 8;
        switch (cg_operand(op)) {
            case CG_NONE:
                break;
            case CG_NIBBLE:
                // Not always a byte: the nibble may be pending.
                if (rng() % 2) s.push_back(static_cast<uint8_t>(long_copy ? rng() % 4 : rng()));
                break;
            case CG_BYTE:
                s.push_back(
                    static_cast<uint8_t>(long_copy || op == CG_OP_SKIP_PAIRS ? rng() % 8 : rng()));
                break;
            case CG_WORD:
                s.push_back(static_cast<uint8_t>(op == 0xF2 ? rng() : rng() % 40));
                s.push_back(static_cast<uint8_t>(op == 0xF2 ? rng() : 0));
                break;
        }
        if (band_every && i % band_every == band_every - 1) s.push_back(CG_OP_BAND_END);
    }
    append(s, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12});
    return s;
}

// Decodes with the block path on and off; both must match the reference.
void expect_same(const std::vector<uint8_t>& s, int32_t x, int32_t y, size_t bytes, uint32_t seed,
                 const char* what) {
    std::vector<uint8_t> want = patterned(bytes, seed);
    std::vector<uint8_t> on = want, off = want;
    const int r_want = reference_decode(want, s, x, y);
    ASSERT_TRUE(cg_block_set(true));
    const int r_on = decode_into(on, s, x, y);
    cg_block_set(false);
    const int r_off = decode_into(off, s, x, y);
    cg_block_set(true);
    EXPECT_EQ(r_on, r_want) << what;
    EXPECT_EQ(r_off, r_want) << what;
    EXPECT_TRUE(on == want) << what << " at " << x << "," << y;
    EXPECT_TRUE(off == want) << what << " at " << x << "," << y;
}

TEST(CgBlock, StreamsOfEachDensityMatchTheReference) {
    if (!cg_block_available()) GTEST_SKIP() << "no AVX-512 VBMI";
    std::mt19937 rng(20270103);
    struct Case {
        unsigned stops;  // in 1000
        int band_every;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, "pairs and short copies only"},
        {5, 0, "a skip or long copy now and then"},
        {30, 900, "many skips and long copies (the block path hands back)"},
        {2, 150, "short bands"},
    };
    for (const Case& c : cases)
        for (int round = 0; round < 40; ++round) {
            const std::vector<uint8_t> s =
                block_stream(rng, 3000 + static_cast<int>(rng() % 3000), c.stops, c.band_every,
                             static_cast<uint32_t>(round));
            const int32_t x = static_cast<int32_t>(rng() % 640);
            const int32_t y = round % 4 == 0 ? static_cast<int32_t>(rng() % 12)  // from the start
                                             : 8 + static_cast<int32_t>(rng() % 560);
            expect_same(s, x, y, FB_BYTES, static_cast<uint32_t>(round), c.what);
            if (HasFailure()) return;
        }
}

// Pictures that run into the buffer's end, in a smaller buffer, and streams
// cut at every length near a window's end.
TEST(CgBlock, BufferEndsAndStreamEndsMatchTheReference) {
    if (!cg_block_available()) GTEST_SKIP() << "no AVX-512 VBMI";
    std::mt19937 rng(99);
    for (int round = 0; round < 30; ++round) {
        const std::vector<uint8_t> s = block_stream(rng, 3400, 3, 0, static_cast<uint32_t>(round));
        // Into a 640 x 240 buffer from row 200: the blocks stop short of its end.
        expect_same(s, static_cast<int32_t>(rng() % 640), 200, 640 * 240,
                    static_cast<uint32_t>(round), "buffer end");
        // Cut: the last instruction may lose its operands.
        const size_t keep = std::min(s.size(), size_t{4100} + rng() % 400);
        std::vector<uint8_t> cut(s.begin(), s.begin() + static_cast<long>(keep));
        expect_same(cut, 17, 20, FB_BYTES, static_cast<uint32_t>(round), "cut stream");
        if (HasFailure()) return;
    }
}

// A window's last run, when short, is written with the next window's first
// one. Here runs of single pairs alternate with stretches of 8-pair copies,
// so that the next window often holds more pairs than it can take (it hands
// back at once), and the pictures run into the buffer's end at every depth:
// the carried pairs must be written either way.
TEST(CgBlock, RunsCarriedIntoWindowsThatHandBackAreWritten) {
    if (!cg_block_available()) GTEST_SKIP() << "no AVX-512 VBMI";
    std::mt19937 rng(314);
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> s = patterned(32, static_cast<uint32_t>(round));
        while (s.size() < 6000) {
            for (unsigned k = 1 + rng() % 70; k > 0; --k) {
                s.push_back(0xF2);  // two literals
                s.push_back(static_cast<uint8_t>(rng()));
                s.push_back(static_cast<uint8_t>(rng()));
            }
            for (unsigned k = rng() % 40; k > 0; --k) s.push_back(13 * (rng() % 16) + 7);
        }
        append(s, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12});
        const size_t bytes = 640 * (40 + rng() % 100);
        expect_same(s, static_cast<int32_t>(rng() % 640), 9 + static_cast<int32_t>(rng() % 20),
                    bytes, static_cast<uint32_t>(round), "short runs before long copies");
        if (HasFailure()) return;
    }
}

// A buffer smaller than the reach of blocks: the walk that runs there must
// still stop at the buffer's end (the bytes around it stay untouched).
TEST(CgBlock, BuffersSmallerThanTheirReachStayUntouchedAround) {
    std::mt19937 rng(5);
    const size_t guard = 8192;
    for (const size_t bytes : {size_t{640 * 3 + 5}, size_t{4000}, size_t{5200}}) {
        for (int round = 0; round < 20; ++round) {
            const std::vector<uint8_t> s =
                block_stream(rng, 3500, 0, 0, static_cast<uint32_t>(round));
            const int32_t x = static_cast<int32_t>(rng() % 640),
                          y = -static_cast<int32_t>(rng() % 2);
            std::vector<uint8_t> outer = patterned(bytes + 2 * guard, round);
            const std::vector<uint8_t> fresh = outer;
            std::vector<uint8_t> want(outer.begin() + guard, outer.begin() + guard + bytes);
            const int r_want = reference_decode(want, s, x, y);
            uint8_t* saved = frame_buffer;
            const uint32_t saved_bytes = frame_buffer_bytes;
            frame_buffer = outer.data() + guard;
            frame_buffer_bytes = static_cast<uint32_t>(bytes);
            const int r_got = cg_decode(x, y, s.data(), s.size());
            frame_buffer = saved;
            frame_buffer_bytes = saved_bytes;
            ASSERT_TRUE(std::equal(outer.begin(), outer.begin() + guard, fresh.begin())) << bytes;
            ASSERT_TRUE(std::equal(outer.end() - guard, outer.end(), fresh.end() - guard)) << bytes;
            ASSERT_EQ(r_got, r_want) << bytes;
            ASSERT_TRUE(std::equal(want.begin(), want.end(), outer.begin() + guard)) << bytes;
        }
    }
}

}  // namespace
