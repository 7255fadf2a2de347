#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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
        for (const CgTableForm form : {CgTableForm::Avx2, CgTableForm::Avx512}) {
            if (!cg_fast_chunk_with(got, s.data() + at, bytes, form)) continue;
            const int f = static_cast<int>(form);
            for (uint32_t u = 0; u < 2 * bytes + 16; ++u) {
                ASSERT_EQ(got.step[u], want.step[u])
                    << "u " << u << " round " << round << " form " << f;
                ASSERT_EQ(got.step2[u], want.step2[u])
                    << "u " << u << " round " << round << " form " << f;
                ASSERT_EQ(got.entry[u], want.entry[u])
                    << "u " << u << " round " << round << " form " << f;
                ASSERT_EQ(got.value[u], want.value[u]) << "u " << u << " op " << int{s[at + u / 2]}
                                                       << " round " << round << " form " << f;
            }
        }
    }
}

#if defined(__linux__)
// Every form reads the stream only up to 48 bytes past the chunk: with the
// page after that protected, a read beyond it faults. Chunks of every length
// at both ends of the allowed span, the whole chunk made of two-byte-operand
// opcodes.
TEST(CgFastTables, NoFormReadsPastTheStreamMargin) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    uint8_t* const mem = static_cast<uint8_t*>(map);
    std::memset(mem, 0xF4, page);
    ASSERT_EQ(mprotect(mem + page, page, PROT_NONE), 0);
    const uint8_t a[16] = {}, b[16] = {};
    static CgChunk c;
    cg_fast_init(c);
    cg_fast_begin(c, a, b);
    for (const CgTableForm form : {CgTableForm::Scalar, CgTableForm::Avx2, CgTableForm::Avx512})
        for (uint32_t bytes = 1; bytes <= CG_CHUNK; ++bytes) {
            const uint8_t* base = mem + page - 48 - bytes;
            if (!cg_fast_chunk_with(c, base, bytes, form)) break;
            EXPECT_EQ(c.step[2 * bytes - 1], 6) << "bytes " << bytes;
        }
    munmap(map, 2 * page);
}
#endif

}  // namespace
