#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "picture/cg_fast.h"

namespace {

// The vector form of the chunk tables fills exactly what the plain loop
// fills, for every byte value at every alignment and length, and for colour
// tables that tell A from B and either from the operand bytes.
TEST(CgFastTables, EveryFormMatchesThePlainLoop) {
    std::mt19937 rng(3);
    std::vector<uint8_t> s(CG_CHUNK + 200);
    uint8_t a[16], b[16];
    for (int n = 0; n < 16; ++n) {
        a[n] = static_cast<uint8_t>(0x40 + n);
        b[n] = static_cast<uint8_t>(0xA0 + 3 * n);
    }
    static CgChunk want, got;
    cg_fast_init(want);
    cg_fast_init(got);
    cg_fast_begin(want, a, b);
    cg_fast_begin(got, a, b);
    for (int round = 0; round < 60; ++round) {
        for (auto& x : s) x = static_cast<uint8_t>(rng());
        for (int i = 0; i < 256; ++i) s[(round * 7 + i) % s.size()] = static_cast<uint8_t>(i);
        const uint32_t at = static_cast<uint32_t>(rng() % 64);
        const uint32_t bytes = round < 10 ? 1 + round : 1 + static_cast<uint32_t>(rng() % CG_CHUNK);
        ASSERT_TRUE(cg_fast_chunk_with(want, s.data() + at, bytes, CgTableForm::Scalar));
        if (cg_fast_chunk_with(got, s.data() + at, bytes, CgTableForm::Avx2)) {
            for (uint32_t u = 0; u < 2 * bytes + 16; ++u) {
                ASSERT_EQ(got.step[u], want.step[u]) << "u " << u << " round " << round;
                ASSERT_EQ(got.step2[u], want.step2[u]) << "u " << u << " round " << round;
                ASSERT_EQ(got.entry[u], want.entry[u]) << "u " << u << " round " << round;
                ASSERT_EQ(got.value[u], want.value[u])
                    << "u " << u << " op " << int{s[at + u / 2]} << " round " << round;
            }
        }
    }
}

}  // namespace
