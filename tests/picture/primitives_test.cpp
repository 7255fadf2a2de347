#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cg_test_util.h"
#include "picture/frame_buffer.h"
#include "picture/scale_row.h"
#include "picture/scale_rows.h"

namespace {

// The stepped copy exactly as described: a 16-bit accumulator and a carry.
void reference_scale(const uint8_t* s, uint8_t* dst, uint32_t count, uint32_t frac, int32_t whole,
                     bool keyed, uint32_t key) {
    uint32_t acc = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t v = *s;
        if (!keyed || v != (key & 0xFF)) dst[k] = v;
        acc += frac & 0xFFFF;
        s += whole + (acc > 0xFFFF ? 1 : 0);
        acc &= 0xFFFF;
    }
}

// The rectangle copy in its unit order: odd byte, 2-byte unit, 4-byte units.
void reference_copy(const uint8_t* src, uint8_t* dst, uint32_t w, uint32_t h) {
    for (uint32_t r = 0; r < h; ++r, src += 640, dst += 640) {
        uint32_t i = 0;
        auto unit = [&](uint32_t n) {
            uint8_t t[4];
            for (uint32_t j = 0; j < n; ++j) t[j] = src[i + j];
            for (uint32_t j = 0; j < n; ++j) dst[i + j] = t[j];
            i += n;
        };
        if (w % 4 == 1 || w % 4 == 3) unit(1);
        if (w % 4 == 2 || w % 4 == 3) unit(2);
        while (i < w) unit(4);
    }
}

TEST(ScaleRow, StepsMatchTheAccumulator) {
    struct Case {
        uint32_t frac;
        int32_t whole;
    } steps[] = {{0, 1},          {0x8000, 0}, {0, -1},      {0, 2},       {0x10000, 1},
                 {0x5555, 0},     {0xC000, 1}, {0x4000, -1}, {0xFFFF, -2}, {0x1234, 3},
                 {0xABCD8000, 0}, {0, 0},      {0x0001, 0},  {0x6DB6, 1},  {0x8000, -2},
                 {0, -2},         {0xFFFF, 1}, {0xF000, 0}};
    const uint32_t counts[] = {1, 3, 7, 8, 16, 17, 33, 64, 333, 640};
    for (const Case& st : steps) {
        for (uint32_t count : counts) {
            for (bool keyed : {false, true}) {
                std::vector<uint8_t> buf = patterned(FB_BYTES, count), want = buf;
                // Source in the middle of the buffer, destination rows below.
                size_t src = 300 * 640 + 320, dst = 590 * 640;
                uint32_t key = 0x100 | buf[src + 1];
                if (keyed)
                    scale_row_keyed(buf.data() + src, buf.data() + dst, count, st.frac, st.whole,
                                    key);
                else
                    scale_row(buf.data() + src, buf.data() + dst, count, st.frac, st.whole);
                reference_scale(want.data() + src, want.data() + dst, count, st.frac, st.whole,
                                keyed, key);
                ASSERT_TRUE(buf == want) << std::hex << st.frac << " " << std::dec << st.whole
                                         << " count " << count << " keyed " << keyed;
            }
        }
    }
}

TEST(ScaleRow, FloorForNegativeStepsAndSimpleCases) {
    std::vector<uint8_t> row(64);
    for (int i = 0; i < 64; ++i) row[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> out(8, 0xEE);
    scale_row(row.data(), out.data(), 6, 0x8000, 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 1, 1, 2, 2, 0xEE, 0xEE}));
    // Step -0.5: floor(k * -0.5) gives 0, -1, -1, -2, -2.
    scale_row(row.data() + 10, out.data(), 5, 0x8000, -1);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5),
              (std::vector<uint8_t>{10, 9, 9, 8, 8}));
    scale_row(row.data() + 20, out.data(), 4, 0, -1);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4),
              (std::vector<uint8_t>{20, 19, 18, 17}));
    std::fill(out.begin(), out.end(), 0xEE);
    scale_row_keyed(row.data(), out.data(), 4, 0, 1, 256);  // key 256 is key 0
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4),
              (std::vector<uint8_t>{0xEE, 1, 2, 3}));
}

// Rows whose source reads reach exactly the first or last byte of their own
// allocation: nothing around them is read (under the address sanitizer).
TEST(ScaleRow, ReadsStayWithinTheBytesTheRowUses) {
    struct Case {
        uint32_t frac;
        int32_t whole;
    } steps[] = {{0x6DB6, 1}, {0x8000, 0}, {0x5555, 0}, {0x8000, -2}, {0xC000, -1}, {0, -1}};
    for (const Case& st : steps) {
        for (uint32_t count : {16u, 40u, 200u}) {
            const int64_t step = static_cast<int64_t>(st.whole) * 65536 + st.frac;
            const int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;
            const size_t span = static_cast<size_t>(last < 0 ? -last : last) + 1;
            std::vector<uint8_t> source = patterned(span, count);
            const uint8_t* src = source.data() + (last < 0 ? span - 1 : 0);
            for (bool keyed : {false, true}) {
                std::vector<uint8_t> out(count, 0x11);
                std::vector<uint8_t> ref(count, 0x11);
                if (keyed)
                    scale_row_keyed(src, out.data(), count, st.frac, st.whole, source[1]);
                else
                    scale_row(src, out.data(), count, st.frac, st.whole);
                reference_scale(src, ref.data(), count, st.frac, st.whole, keyed, source[1]);
                ASSERT_EQ(out, ref) << std::hex << st.frac << " " << std::dec << st.whole
                                    << " count " << count << " keyed " << keyed;
            }
        }
    }
}

// A source that overlaps its destination row is read as it is written.
TEST(ScaleRow, OverlappingRowsFollowTheByteOrder) {
    const int32_t shifts[] = {-5, -1, 1, 3, 17};
    for (int32_t shift : shifts) {
        for (uint32_t frac : {0u, 0x8000u}) {
            std::vector<uint8_t> buf = patterned(2000, shift + 50), want = buf;
            scale_row(buf.data() + 1000, buf.data() + 1000 + shift, 200, frac, 1);
            scale_row_keyed(buf.data() + 500, buf.data() + 500 + shift, 100, frac, 1, buf[501]);
            reference_scale(want.data() + 1000, want.data() + 1000 + shift, 200, frac, 1, false, 0);
            reference_scale(want.data() + 500, want.data() + 500 + shift, 100, frac, 1, true,
                            want[501]);
            ASSERT_TRUE(buf == want) << shift << " " << frac;
        }
    }
}

// Every implementation the entry points can choose on this machine.
struct ScaleImpl {
    const char* name;
    ScaleRowFn plain;
    ScaleRowKeyedFn keyed;
};

std::vector<ScaleImpl> scale_impls() {
    std::vector<ScaleImpl> v{{"entry", scale_row, scale_row_keyed},
                             {"portable", scale_row_portable, scale_row_keyed_portable}};
    if (scale_row_wide_available()) v.push_back({"wide", scale_row_wide, scale_row_keyed_wide});
    if (scale_row_x512_available()) v.push_back({"x512", scale_row_x512, scale_row_keyed_x512});
    return v;
}

struct Step {
    uint32_t frac;
    int32_t whole;
};

int64_t step_of(Step st) {
    return static_cast<int64_t>(st.whole) * 65536 + (st.frac & 0xFFFF);
}

// One row from a source well inside `source` into a destination of its
// own, with guard bytes on both sides that must stay untouched. A fifth of
// the source bytes are the key, so the keyed form has bytes to keep.
void check_row(const ScaleImpl& impl, Step st, uint32_t count, bool keyed, uint32_t seed) {
    static std::vector<uint8_t> source = patterned(40000, 7);
    const uint8_t key = 0x5A;
    for (size_t i = 0; i < source.size(); i += 5) source[i] = key;
    const uint8_t* src = source.data() + 20000;
    std::vector<uint8_t> out = patterned(count + 64, seed), want = out;
    if (keyed)
        impl.keyed(src, out.data() + 32, count, st.frac, st.whole, 0x300 | key);
    else
        impl.plain(src, out.data() + 32, count, st.frac, st.whole);
    reference_scale(src, want.data() + 32, count, st.frac, st.whole, keyed, key);
    ASSERT_TRUE(out == want) << impl.name << " step " << std::hex << step_of(st) << std::dec
                             << " count " << count << " keyed " << keyed;
}

// The block forms, the gather plans (16- and 32-byte windows, paired or
// not, both directions) and the limits where each stops applying, at counts
// around every block and lane edge.
TEST(ScaleRow, EveryImplementationMatchesTheAccumulatorAtBlockEdges) {
    const Step steps[] = {{0, 1},       {0x8000, 0},  {0, -1},        {0x6DB6, 1},  {0x6DB6, -2},
                          {0xB6DB, 0},  {0x4925, -1}, {0x5555, 0},    {0xAAAB, -1}, {0x0001, 1},
                          {0xFFFF, 0},  {0xFFFF, -2}, {0x0001, -1},   {0x8000, 1},  {0x8000, -2},
                          {0xC000, 1},  {0, 2},       {0, -2},        {0x1111, 2},  {0x1112, 2},
                          {0xEEEF, -3}, {0xEEEE, -3}, {0x0100, 0},    {0xFF00, -1}, {0, 3},
                          {0x4000, -4}, {0, 0},       {0xABCD8000, 0}};
    const uint32_t counts[] = {1,   2,   15,  16,  17,  31,  32,  33,   47,   48,  49,
                               63,  64,  65,  80,  95,  96,  97,  127,  128,  129, 255,
                               256, 257, 333, 639, 640, 641, 700, 4095, 4096, 4097};
    for (const ScaleImpl& impl : scale_impls())
        for (Step st : steps)
            for (uint32_t count : counts)
                for (bool keyed : {false, true}) check_row(impl, st, count, keyed, count);
}

// Plans are cached per step and count: the same step at other counts, more
// steps in turn than the cache holds, and keyed and plain rows sharing a
// plan must each get their own row right.
TEST(ScaleRow, CachedPlansFollowEachStepAndCount) {
    const Step steps[] = {{0x6DB6, 1}, {0xB6DB, 0},  {0x6DB6, -2}, {0x4000, 1},
                          {0x5555, 0}, {0xC000, -1}, {0x1111, 2}};
    for (const ScaleImpl& impl : scale_impls()) {
        for (int round = 0; round < 3; ++round) {
            for (uint32_t count : {640u, 64u, 641u, 100u, 640u})
                for (bool keyed : {false, true}) check_row(impl, steps[0], count, keyed, round);
            for (Step st : steps)
                for (bool keyed : {true, false}) check_row(impl, st, 200 + round, keyed, round);
            for (size_t i = 0; i < 12; ++i)
                check_row(impl, steps[i % 2], 300, i % 3 == 0, static_cast<uint32_t>(i));
        }
    }
}

// Rows of up to 64 bytes keep the permute of their step and count: steps
// either way in turn at the same count, counts in turn at the same step,
// and steps whose reads span just up to and just past 128 bytes, down to
// whole steps far beyond any window for rows of one or two bytes.
TEST(ScaleRow, ShortRowsFollowEachStepAndCount) {
    const Step steps[] = {{0x6DB6, 1}, {0x6DB6, -2}, {0x8000, 0}, {0, -1}, {0x4925, -1},
                          {0x6DB6, 1}, {0, 0},       {0x1111, 2}, {0, 2},  {0x0820, 2}};
    for (const ScaleImpl& impl : scale_impls()) {
        for (uint32_t count : {64u, 40u, 1u, 63u, 64u})
            for (Step st : steps)
                for (bool keyed : {false, true}) check_row(impl, st, count, keyed, count);
        for (Step st : steps)
            for (uint32_t count : {64u, 2u, 64u, 33u})
                for (bool keyed : {true, false}) check_row(impl, st, count, keyed, count + 1);
        const Step far[] = {{0, 127},   {0, -127},   {0, 128},     {0, -128},         {0xFFFF, 126},
                            {0, 19000}, {0, -19000}, {0, 1000000}, {0x8000, -1000000}};
        for (Step st : far)
            for (uint32_t count : {1u, 2u, 3u})
                if (std::abs(static_cast<int64_t>(count - 1) * step_of(st) >> 16) < 19000)
                    for (bool keyed : {false, true}) check_row(impl, st, count, keyed, count);
    }
}

// Plans and the copies at steps 1, 1/2 and -1 place their middle blocks by
// the destination's alignment: every alignment in turn, then alternating
// ones with the same step and count.
TEST(ScaleRow, EveryDestinationAlignmentMatchesTheAccumulator) {
    const Step steps[] = {{0x6DB6, 1},  {0xB6DB, 0}, {0x6DB6, -2}, {0x1111, 2},
                          {0x4925, -1}, {0, 1},      {0x8000, 0},  {0, -1}};
    static const std::vector<uint8_t> source = patterned(4000, 5);
    const uint8_t* src = source.data() + 2000;
    for (const ScaleImpl& impl : scale_impls()) {
        for (Step st : steps) {
            for (uint32_t count : {32u, 33u, 63u, 64u, 65u, 100u, 640u}) {
                for (uint32_t turn = 0; turn < 64; ++turn) {
                    const uint32_t offset = turn < 32 ? turn : (turn % 2) * 17 + (turn % 3);
                    alignas(32) uint8_t out[640 + 96];
                    std::fill(std::begin(out), std::end(out), 0xA5);
                    uint8_t want[sizeof out];
                    std::copy(std::begin(out), std::end(out), want);
                    const bool keyed = turn % 4 == 1;
                    if (keyed)
                        impl.keyed(src, out + 32 + offset, count, st.frac, st.whole, source[2003]);
                    else
                        impl.plain(src, out + 32 + offset, count, st.frac, st.whole);
                    reference_scale(src, want + 32 + offset, count, st.frac, st.whole, keyed,
                                    source[2003]);
                    ASSERT_TRUE(std::equal(std::begin(out), std::end(out), want))
                        << impl.name << " step " << std::hex << step_of(st) << std::dec << " count "
                        << count << " offset " << offset << " keyed " << keyed;
                }
            }
        }
    }
}

// One row whose source is an allocation of exactly the bytes it reads, so
// that the address sanitizer sees any read around them, plain and keyed.
void check_exact_reads(const ScaleImpl& impl, Step st, uint32_t count) {
    const int64_t last = (static_cast<int64_t>(count - 1) * step_of(st)) >> 16;
    const size_t span = static_cast<size_t>(last < 0 ? -last : last) + 1;
    std::vector<uint8_t> source = patterned(span, count);
    const uint8_t* src = source.data() + (last < 0 ? span - 1 : 0);
    for (bool keyed : {false, true}) {
        std::vector<uint8_t> out(count, 0x11), ref(count, 0x11);
        if (keyed)
            impl.keyed(src, out.data(), count, st.frac, st.whole, source[0]);
        else
            impl.plain(src, out.data(), count, st.frac, st.whole);
        reference_scale(src, ref.data(), count, st.frac, st.whole, keyed, source[0]);
        ASSERT_EQ(out, ref) << impl.name << " step " << std::hex << step_of(st) << std::dec
                            << " count " << count << " keyed " << keyed;
    }
}

// Rows whose reads reach exactly the first or last byte of their own
// allocation, for every implementation: the gather windows and blocks stay
// within the bytes the row uses (checked by the address sanitizer).
TEST(ScaleRow, NoImplementationReadsOutsideTheRow) {
    const Step steps[] = {{0x6DB6, 1},  {0xB6DB, 0}, {0x6DB6, -2}, {0x4925, -1}, {0x1111, 2},
                          {0xEEEF, -3}, {0x8000, 0}, {0, -1},      {0, 1},       {0xC000, 1}};
    for (const ScaleImpl& impl : scale_impls()) {
        for (Step st : steps) {
            for (uint32_t count : {16u, 22u, 23u, 32u, 33u, 48u, 65u, 200u, 640u}) {
                check_exact_reads(impl, st, count);
            }
        }
    }
}

// Rows whose reads span just under, exactly or just over one 64- or
// 128-byte window, each in an allocation of exactly the bytes it reads:
// windows moved back to end at the row's last read stay inside it, and
// rows too short for that load only their own bytes (under the address
// sanitizer).
TEST(ScaleRow, WindowsAroundTheRowsSpanStayInsideIt) {
    const Step steps[] = {{0x6DB6, 1}, {0xB6DB, 0}, {0x4925, -1}, {0x6DB6, -2},
                          {0x0400, 1}, {0xF000, 1}, {0x8001, 0},  {0x0001, 1}};
    for (const ScaleImpl& impl : scale_impls()) {
        for (Step st : steps) {
            for (uint32_t count = 65; count <= 260; ++count) {
                const int64_t last = (static_cast<int64_t>(count - 1) * step_of(st)) >> 16;
                const int64_t span = (last < 0 ? -last : last) + 1;
                if (std::abs(span - 64) > 1 && std::abs(span - 128) > 1) continue;
                check_exact_reads(impl, st, count);
            }
        }
    }
}

// A count of 0 writes nothing, at every step and in every implementation.
TEST(ScaleRow, EmptyRowsWriteNothing) {
    const Step steps[] = {{0, 1}, {0x8000, 0}, {0, -1}, {0x6DB6, 1}, {0x6DB6, -2}, {0, 3}};
    static const std::vector<uint8_t> source = patterned(400, 3);
    for (const ScaleImpl& impl : scale_impls()) {
        for (Step st : steps) {
            std::vector<uint8_t> out(64, 0x77);
            impl.plain(source.data() + 200, out.data() + 8, 0, st.frac, st.whole);
            impl.keyed(source.data() + 200, out.data() + 8, 0, st.frac, st.whole, 0x300);
            ASSERT_EQ(out, std::vector<uint8_t>(64, 0x77)) << impl.name << " " << step_of(st);
        }
    }
}

// Rows copied by several threads at once, each with steps and counts of
// its own in turn, through the entry points: every row must be its own,
// whichever thread keeps what it makes for the next row.
TEST(ScaleRow, RowsOnSeveralThreadsAreEachTheirOwn) {
    const Step steps[] = {{0x6DB6, 1}, {0xB6DB, 0}, {0x6DB6, -2}, {0x4925, -1}, {0x1111, 2}};
    const uint32_t counts[] = {40, 64, 100, 640, 65, 300};
    constexpr size_t THREADS = 4;
    std::vector<std::string> faults(THREADS);
    std::atomic<size_t> waiting{THREADS};
    auto work = [&](size_t t) {
        static const std::vector<uint8_t> source = patterned(4000, 9);
        const uint8_t* src = source.data() + 2000;
        std::vector<uint8_t> out(700), want(700);
        waiting.fetch_sub(1);
        while (waiting.load() != 0) std::this_thread::yield();
        for (int turn = 0; turn < 4000; ++turn) {
            const Step st = steps[(t + turn / 3) % std::size(steps)];
            const uint32_t count = counts[(t + turn / 2) % std::size(counts)];
            const bool keyed = turn % 5 == 0;
            std::fill(out.begin(), out.end(), static_cast<uint8_t>(turn));
            std::fill(want.begin(), want.end(), static_cast<uint8_t>(turn));
            if (keyed)
                scale_row_keyed(src, out.data(), count, st.frac, st.whole, source[2001]);
            else
                scale_row(src, out.data(), count, st.frac, st.whole);
            reference_scale(src, want.data(), count, st.frac, st.whole, keyed, source[2001]);
            if (out != want && faults[t].empty())
                faults[t] = "step " + std::to_string(step_of(st)) + " count " +
                            std::to_string(count) + " turn " + std::to_string(turn);
        }
    };
    std::vector<std::thread> threads;
    for (size_t t = 1; t < THREADS; ++t) threads.emplace_back(work, t);
    work(0);
    for (std::thread& th : threads) th.join();
    for (size_t t = 0; t < THREADS; ++t) EXPECT_EQ(faults[t], "") << "thread " << t;
}

// Destinations inside the bytes a fractional or mirrored row reads keep the
// front-to-back result in every implementation.
TEST(ScaleRow, OverlapsKeepTheByteOrderForEveryStep) {
    const Step steps[] = {{0x6DB6, 1}, {0xB6DB, 0}, {0, -1}, {0x6DB6, -2}, {0x8000, 0}};
    const int32_t shifts[] = {-300, -40, -1, 1, 16, 100};
    for (const ScaleImpl& impl : scale_impls()) {
        for (Step st : steps) {
            for (int32_t shift : shifts) {
                for (bool keyed : {false, true}) {
                    std::vector<uint8_t> buf = patterned(4000, shift + 400), want = buf;
                    const uint8_t key = buf[2001];
                    if (keyed)
                        impl.keyed(buf.data() + 2000, buf.data() + 2000 + shift, 250, st.frac,
                                   st.whole, key);
                    else
                        impl.plain(buf.data() + 2000, buf.data() + 2000 + shift, 250, st.frac,
                                   st.whole);
                    reference_scale(want.data() + 2000, want.data() + 2000 + shift, 250, st.frac,
                                    st.whole, keyed, key);
                    ASSERT_TRUE(buf == want) << impl.name << " step " << std::hex << step_of(st)
                                             << std::dec << " shift " << shift;
                }
            }
        }
    }
}

// Destinations that end just before the first byte a row reads or start
// just after its last one take the gather; one byte closer and they meet
// the reads (a destination starting on the last byte read overwrites it
// before it is read), also where the row's step and count were just copied
// apart.
TEST(ScaleRow, OverlapEdgesFollowTheByteOrder) {
    const Step steps[] = {{0x6DB6, 1}, {0xB6DB, 0}, {0x6DB6, -2}, {0x4925, -1}, {0x1111, 2}};
    for (const ScaleImpl& impl : scale_impls()) {
        for (Step st : steps) {
            for (uint32_t count : {24u, 100u, 640u}) {
                const int64_t last = (static_cast<int64_t>(count - 1) * step_of(st)) >> 16;
                const int64_t lo = last < 0 ? last : 0, hi = last > 0 ? last : 0;
                const int64_t shifts[] = {hi, hi + 1, lo - count, lo - count + 1};
                for (int64_t shift : shifts) {
                    std::vector<uint8_t> buf = patterned(12000, count), want = buf;
                    const size_t at = 6000;
                    // A row apart first, so that the edge row finds what it
                    // made kept for its step and count.
                    std::vector<uint8_t> apart(count);
                    impl.plain(buf.data() + at, apart.data(), count, st.frac, st.whole);
                    impl.plain(buf.data() + at, buf.data() + at + shift, count, st.frac, st.whole);
                    reference_scale(want.data() + at, want.data() + at + shift, count, st.frac,
                                    st.whole, false, 0);
                    ASSERT_TRUE(buf == want)
                        << impl.name << " step " << std::hex << step_of(st) << std::dec << " count "
                        << count << " shift " << shift;
                }
            }
        }
    }
}

// Many rows in one call: the same rows done one by one, in order, by the
// accumulator, in one shared buffer so that rows meeting each other's
// reads or writes show any change of order.
struct RowsImpl {
    const char* name;
    ScaleRowsFn plain;
    ScaleRowsKeyedFn keyed;
};

std::vector<RowsImpl> rows_impls() {
    std::vector<RowsImpl> v{{"entry", scale_rows, scale_rows_keyed},
                            {"portable", scale_rows_portable, scale_rows_keyed_portable}};
    if (scale_row_wide_available()) v.push_back({"wide", scale_rows_wide, scale_rows_keyed_wide});
    if (scale_row_x512_available()) v.push_back({"x512", scale_rows_x512, scale_rows_keyed_x512});
    return v;
}

struct RowsLayout {
    std::string name;
    int64_t src_at, dst_at;  // row 0's source and destination in the buffer
    intptr_t src_pitch, dst_pitch;
    std::vector<int32_t> src_rows;
};

constexpr size_t ROWS_BUFFER = 40 * 1024;
constexpr int64_t ROWS_SOURCE = 20 * 1024;

std::vector<int32_t> row_numbers(uint32_t rows, int32_t first, int32_t by) {
    std::vector<int32_t> v(rows);
    for (uint32_t i = 0; i < rows; ++i) v[i] = first + static_cast<int32_t>(i) * by;
    return v;
}

// Source rows 640 apart from ROWS_SOURCE; destinations apart from every
// read, at every alignment, overwriting each other, going up, on top of
// the rows read, and one byte either side of the reads' span.
std::vector<RowsLayout> rows_layouts(uint32_t rows, uint32_t count, int64_t step) {
    const int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;
    const int64_t lo = last < 0 ? last : 0, hi = last > 0 ? last : 0;
    const int64_t read_lo = ROWS_SOURCE + lo;
    const int64_t read_hi = ROWS_SOURCE + (rows - 1) * 640 + hi;
    const int64_t dst_span = (rows - 1) * 640 + count;
    const std::vector<int32_t> down = row_numbers(rows, 0, 1);
    std::vector<RowsLayout> v{
        {"apart", ROWS_SOURCE, 4000, 640, 640, down},
        {"apart, odd start", ROWS_SOURCE, 4013, 640, 640, down},
        {"apart, 16 bytes on", ROWS_SOURCE, 4016, 640, 640, down},
        {"apart, 31 bytes on", ROWS_SOURCE, 4031, 640, 640, down},
        {"rows taken twice, mirrored", ROWS_SOURCE + (rows / 2) * 640, 4005, 640, 640,
         row_numbers(rows, 0, 0)},
        {"source rows upwards", ROWS_SOURCE + (rows - 1) * 640, 4007, 640, 640,
         row_numbers(rows, 0, -1)},
        {"negative pitches", ROWS_SOURCE, 4000 + (rows - 1) * 700, -640, -700, down},
        {"destination rows overlap each other", ROWS_SOURCE, 4003, 640, 7, down},
        {"destination rows closer than the count", ROWS_SOURCE, 4000, 640,
         static_cast<intptr_t>(count / 2 + 1), down},
        {"destination on later source rows", ROWS_SOURCE, ROWS_SOURCE + 2 * 640 + 5, 640, 640,
         down},
        {"destination on earlier source rows", ROWS_SOURCE, ROWS_SOURCE - 640 - 3, 640, 640, down},
        {"in place", ROWS_SOURCE, ROWS_SOURCE, 640, 640, down},
        {"just after the reads", ROWS_SOURCE, read_hi + 1, 640, 640, down},
        {"on the last read", ROWS_SOURCE, read_hi, 640, 640, down},
        {"just before the reads", ROWS_SOURCE, read_lo - dst_span, 640, 640, down},
        {"on the first read", ROWS_SOURCE, read_lo - dst_span + 1, 640, 640, down},
    };
    return v;
}

TEST(ScaleRows, MatchRowByRowInOrder) {
    const Step steps[] = {{0, 1},       {0x8000, 0},  {0, -1},     {0x6DB6, 1}, {0xB6DB, 0},
                          {0x6DB6, -2}, {0x4925, -1}, {0x85D5, 1}, {0x1111, 2}, {0, 0}};
    const uint32_t counts[] = {1, 31, 33, 64, 100, 640, 641};
    // A fifth of the bytes are the key, so the keyed form has bytes to keep.
    const uint8_t key = 0x5A;
    const std::vector<uint8_t> start = [&] {
        std::vector<uint8_t> v = patterned(ROWS_BUFFER, 11);
        for (size_t i = 0; i < v.size(); i += 5) v[i] = key;
        return v;
    }();
    for (const RowsImpl& impl : rows_impls()) {
        for (Step st : steps) {
            for (uint32_t count : counts) {
                for (uint32_t rows : {6u, 9u}) {
                    for (const RowsLayout& lay : rows_layouts(rows, count, step_of(st))) {
                        for (bool keyed : {false, true}) {
                            std::vector<uint8_t> buf = start, want = start;
                            const ScaleRows job{buf.data() + lay.src_at,
                                                lay.src_pitch,
                                                lay.src_rows.data(),
                                                buf.data() + lay.dst_at,
                                                lay.dst_pitch,
                                                rows,
                                                count,
                                                st.frac,
                                                st.whole};
                            if (keyed)
                                impl.keyed(job, 0x100 | key);
                            else
                                impl.plain(job);
                            for (uint32_t i = 0; i < rows; ++i)
                                reference_scale(
                                    want.data() + lay.src_at + lay.src_rows[i] * lay.src_pitch,
                                    want.data() + lay.dst_at + i * lay.dst_pitch, count, st.frac,
                                    st.whole, keyed, key);
                            ASSERT_TRUE(buf == want)
                                << impl.name << " step " << std::hex << step_of(st) << std::dec
                                << " count " << count << " rows " << rows << " " << lay.name
                                << " keyed " << keyed;
                        }
                    }
                }
            }
        }
    }
}

// No rows, or rows of no bytes, write nothing.
TEST(ScaleRows, EmptyJobsWriteNothing) {
    std::vector<uint8_t> buf = patterned(4096, 3), want = buf;
    const int32_t src_rows[] = {0, 1};
    for (uint32_t rows : {0u, 2u}) {
        const ScaleRows job{buf.data(),      640,    src_rows, buf.data() + 2000, 640, rows,
                            rows ? 0u : 64u, 0x6DB6, 1};
        scale_rows(job);
        scale_rows_keyed(job, 0);
    }
    EXPECT_TRUE(buf == want);
}

TEST(CopyRect, MatchesTheUnitOrderIncludingOverlaps) {
    const uint32_t widths[] = {0, 1, 2, 3, 4, 5, 7, 15, 16, 31, 64, 100, 255, 257, 640, 700};
    // Destination minus source: apart, same row overlaps both ways, rows
    // below and above, and the small shifts where units differ from bytes.
    const int32_t offsets[] = {-64000, 64000, 1, 2, 3, 4, 5, 17, -1, -3, -20, 640, -640, 641, 0};
    for (uint32_t w : widths) {
        for (int32_t off : offsets) {
            for (uint32_t h : {0u, 1u, 3u}) {
                std::vector<uint8_t> buf = patterned(FB_BYTES, w + h), want = buf;
                size_t src = 200 * 640 + 5;
                copy_rect(buf.data() + src, buf.data() + src + off, w, h);
                reference_copy(want.data() + src, want.data() + src + off, w, h);
                ASSERT_TRUE(buf == want) << "w " << w << " off " << off << " h " << h;
            }
        }
    }
}

TEST(FillRect, FillsRowsWithTheLowByte) {
    const uint32_t widths[] = {0, 1, 3, 8, 9, 64, 300, 640};
    for (uint32_t w : widths) {
        for (uint32_t h : {0u, 1u, 4u}) {
            std::vector<uint8_t> buf = patterned(FB_BYTES, w), want = buf;
            fill_rect(buf.data() + 640 * 10 + 3, w, h, 0x1FF);
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t i = 0; i < w; ++i) want[640 * (10 + r) + 3 + i] = 0xFF;
            ASSERT_TRUE(buf == want) << w << "x" << h;
        }
    }
}

}  // namespace
