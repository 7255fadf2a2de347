// CG decoding beside libpng decoding the same pictures and memcpy of the
// same bytes; the drawing primitives beside memcpy/memset of the same rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/cg_encode.h"
#include "authoring/png_io.h"
#include "picture/cg.h"
#include "picture/frame_buffer.h"
#include "picture/scale_plan.h"
#include "picture/scale_rows.h"

namespace {

// Measures picture decoding and the row primitives against library code doing comparable work.
// pictures() loads each fixture once and keeps it as pixels, as a CG stream and as a PNG; the
// initialiser of registered then adds three benchmarks per picture. The primitives work on 100-row
// rectangles in the shared buffer(), with the width taken from Arg through state.range(0). Their
// sources start at row 0, copies go to row 200 and fills to row 300, which keeps source and
// destination apart. What one benchmark writes to buffer() stays there for the next.
struct Picture {
    std::string name;
    IndexedImage image;
    std::vector<uint8_t> cg, png;
};

// The vector is built on the first call and not resized afterwards, so pointers to its elements
// stay valid until the program exits. The registered benchmarks depend on that.
std::vector<Picture>& pictures() {
    static std::vector<Picture> all = [] {
        std::vector<Picture> v;
        std::string dir = std::string(TAVRO_SOURCE_DIR) + "/tests/fixtures/pictures";
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".png") files.push_back(e.path());
        // directory_iterator gives no defined order; sorting keeps the benchmark list the same
        // from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            Picture p;
            p.name = f.stem().string();
            p.image = read_indexed_png(f.string());
            p.cg = cg_encode(p.image, 0);
            p.png = encode_indexed_png_best(p.image);
            v.push_back(std::move(p));
        }
        return v;
    }();
    return all;
}

// The frame buffer as the player's memory driver gets it from new[]: a
// block that large comes straight from the system, 16 bytes past a page
// boundary. Fixed here so that runs compare alike (a heap block's
// alignment varies with what was allocated before it).
struct FrameBlock {
    uint8_t* bytes;
    uint8_t* data() const { return bytes; }
};
const FrameBlock& buffer() {
    static const FrameBlock block = [] {
        constexpr size_t PAGE = 4096, OFFSET = 16;
        auto* page = static_cast<uint8_t*>(std::aligned_alloc(PAGE, PAGE + FB_BYTES + 64));
        std::memset(page, 0, PAGE + FB_BYTES + 64);
        return FrameBlock{page + OFFSET};
    }();
    return block;
}

void set_counters(benchmark::State& state, const Picture& p) {
    // Counts decoded pixels at one byte each, not compressed input, so that the two decoders and
    // memcpy share one scale. The cast comes first so that the whole product is computed in 64
    // bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.image.width *
                            p.image.height);
    state.counters["cg_bytes"] = static_cast<double>(p.cg.size());
    state.counters["png_bytes"] = static_cast<double>(p.png.size());
}

void cg_decode_bench(benchmark::State& state, const Picture* p) {
    // cg_decode takes no destination argument; it draws through these globals, so they must be set
    // before the loop.
    frame_buffer = buffer().data();
    frame_buffer_bytes = FB_BYTES;
    for (auto _ : state) {
        int r = cg_decode(0, 0, p->cg.data(), p->cg.size());
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    set_counters(state, *p);
}

void png_decode_bench(benchmark::State& state, const Picture* p) {
    for (auto _ : state) {
        // A new image is created and destroyed in each iteration, so its allocation is part of the
        // PNG time, while the CG decoder draws into a buffer that already exists.
        IndexedImage img = decode_indexed_png(p->png.data(), p->png.size());
        benchmark::DoNotOptimize(img.pixels.data());
    }
    set_counters(state, *p);
}

void memcpy_bench(benchmark::State& state, const Picture* p) {
    size_t n = static_cast<size_t>(p->image.width) * p->image.height;
    // The copy is made outside the timed loop. A picture's pixels must fit in buffer(), as nothing
    // here checks n against its size.
    std::vector<uint8_t> src(p->image.pixels);
    for (auto _ : state) {
        std::memcpy(buffer().data(), src.data(), n);
        benchmark::ClobberMemory();
    }
    set_counters(state, *p);
}

// This initialiser runs before main, as the BENCHMARK macros do, because the number of pictures is
// known only at run time. Each benchmark receives a pointer into the static vector, not a copy of
// the picture.
const int registered = [] {
    for (const Picture& p : pictures()) {
        benchmark::RegisterBenchmark(("Picture/cg_decode/" + p.name).c_str(), cg_decode_bench, &p);
        benchmark::RegisterBenchmark(("Picture/png_decode/" + p.name).c_str(), png_decode_bench,
                                     &p);
        benchmark::RegisterBenchmark(("Picture/memcpy/" + p.name).c_str(), memcpy_bench, &p);
    }
    return 0;
}();

// Rectangles of width x 100 rows inside the frame buffer.
constexpr uint32_t ROWS = 100;

uint8_t* fb_at(uint32_t row) {
    return buffer().data() + static_cast<size_t>(row) * FB_PITCH;
}

void rect_bytes(benchmark::State& state) {
    // Call this after the timing loop, when iterations() holds the final count. Width 320 gives
    // 32000 bytes per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * ROWS);
}

void BM_copy_rect(benchmark::State& state) {
    uint32_t w = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        // Starting 3 bytes into the source row and 1 byte into the destination row gives the two
        // sides different alignments. The memcpy rival uses the same offsets.
        copy_rect(fb_at(0) + 3, fb_at(200) + 1, w, ROWS);
        benchmark::ClobberMemory();
    }
    rect_bytes(state);
}

void BM_copy_rows_memcpy(benchmark::State& state) {
    uint32_t w = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        const uint8_t* s = fb_at(0) + 3;
        uint8_t* d = fb_at(200) + 1;
        // The pointers advance by the whole pitch while only w bytes are copied, so this rival
        // also pays one call per row.
        for (uint32_t r = 0; r < ROWS; ++r, s += FB_PITCH, d += FB_PITCH) std::memcpy(d, s, w);
        benchmark::ClobberMemory();
    }
    rect_bytes(state);
}

void BM_fill_rect(benchmark::State& state) {
    uint32_t w = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        fill_rect(fb_at(300) + 1, w, ROWS, 0x5A);
        benchmark::ClobberMemory();
    }
    rect_bytes(state);
}

void BM_fill_rows_memset(benchmark::State& state) {
    uint32_t w = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        uint8_t* d = fb_at(300) + 1;
        for (uint32_t r = 0; r < ROWS; ++r, d += FB_PITCH) std::memset(d, 0x5A, w);
        benchmark::ClobberMemory();
    }
    rect_bytes(state);
}

// scale_row over ROWS rows with a given 16.16 step, as zoom calls it.
template <bool Keyed>
void scale_bench(benchmark::State& state, int32_t step) {
    uint32_t w = static_cast<uint32_t>(state.range(0));
    // A negative step walks left from column 639. At width 640 it ends on column 0; a larger width
    // would read before the start of the buffer on the first row.
    const uint8_t* src = fb_at(0) + (step < 0 ? 639 : 0);
    for (auto _ : state) {
        const uint8_t* s = src;
        uint8_t* d = fb_at(200);
        for (uint32_t r = 0; r < ROWS; ++r, s += FB_PITCH, d += FB_PITCH) {
            // The step is split into its low 16 bits as the fraction and the signed whole part.
            // 0x16DB6 gives fraction 0x6DB6 and whole part 1; -0x10000 gives fraction 0 and whole
            // part -1.
            if (Keyed)
                scale_row_keyed(s, d, w, static_cast<uint32_t>(step) & 0xFFFF, step >> 16, 0);
            else
                scale_row(s, d, w, static_cast<uint32_t>(step) & 0xFFFF, step >> 16);
        }
        benchmark::ClobberMemory();
    }
    rect_bytes(state);
}

// The rival of the stepped copies: memcpy of the same destination rows from
// the same source rows, at the same addresses as scale_bench.
void BM_scale_rows_memcpy(benchmark::State& state) {
    uint32_t w = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        const uint8_t* s = fb_at(0);
        uint8_t* d = fb_at(200);
        for (uint32_t r = 0; r < ROWS; ++r, s += FB_PITCH, d += FB_PITCH) std::memcpy(d, s, w);
        benchmark::ClobberMemory();
    }
    rect_bytes(state);
}

void BM_scale_row_1x(benchmark::State& s) {
    scale_bench<false>(s, 0x10000);
}
void BM_scale_row_keyed_1x(benchmark::State& s) {
    scale_bench<true>(s, 0x10000);
}
void BM_scale_row_2x(benchmark::State& s) {
    // 0x8000 is half a source pixel per output pixel, so 640 output pixels read 320 source
    // columns.
    scale_bench<false>(s, 0x8000);
}
void BM_scale_row_mirror(benchmark::State& s) {
    scale_bench<false>(s, -0x10000);
}
void BM_scale_row_0_7x(benchmark::State& s) {
    // 0x16DB6 / 65536 is about 1.4286 source pixels per output pixel, or 0.7 times the size. At
    // width 640 the last pixel comes from column 639 * 1.4286, about 912, so the reads run on into
    // the following row but stay far above row 200.
    scale_bench<false>(s, 0x16DB6);
}

// As BM_scale_row_0_7x, but each 100-row zoom has another step near 0.7x
// (64 in turn, more than the per-thread plan cache holds), so every zoom
// builds its plan again.
void BM_scale_row_0_7x_new_step(benchmark::State& state) {
    uint32_t w = static_cast<uint32_t>(state.range(0));
    uint32_t turn = 0;
    for (auto _ : state) {
        // The steps run from 0x16DB6 to 0x16DB6 + 63 * 97, about 1.43 to 1.52 source pixels per
        // output pixel. The step is fixed before the row loop, so all 100 rows of one iteration
        // share it.
        const int32_t step = 0x16DB6 + static_cast<int32_t>(turn++ % 64) * 97;
        const uint8_t* s = fb_at(0);
        uint8_t* d = fb_at(200);
        for (uint32_t r = 0; r < ROWS; ++r, s += FB_PITCH, d += FB_PITCH)
            scale_row(s, d, w, static_cast<uint32_t>(step) & 0xFFFF, step >> 16);
        benchmark::ClobberMemory();
    }
    rect_bytes(state);
}

// The same rows through scale_rows in one call, as zoom now draws them: the
// source row of each destination row given as zoom computes it (here row r
// from row r, the same rows as scale_bench).
ScaleRows rows_job(uint32_t w, int32_t step) {
    // Static because ScaleRows receives only a pointer to this list, which must outlive the
    // returned job.
    static const std::vector<int32_t> src_rows = [] {
        std::vector<int32_t> v(ROWS);
        for (uint32_t r = 0; r < ROWS; ++r) v[r] = static_cast<int32_t>(r);
        return v;
    }();
    // The values are matched to members by position, so their order must follow the declaration of
    // ScaleRows.
    return ScaleRows{fb_at(0) + (step < 0 ? 639 : 0),
                     FB_PITCH,
                     src_rows.data(),
                     fb_at(200),
                     FB_PITCH,
                     ROWS,
                     w,
                     static_cast<uint32_t>(step) & 0xFFFF,
                     step >> 16};
}

template <bool Keyed>
void scale_rows_bench(benchmark::State& state, int32_t step) {
    // Built once outside the loop, so only the scaling call is timed.
    const ScaleRows job = rows_job(static_cast<uint32_t>(state.range(0)), step);
    for (auto _ : state) {
        if (Keyed)
            scale_rows_keyed(job, 0);
        else
            scale_rows(job);
        benchmark::ClobberMemory();
    }
    rect_bytes(state);
}

void BM_scale_rows_1x(benchmark::State& s) {
    scale_rows_bench<false>(s, 0x10000);
}
void BM_scale_rows_keyed_1x(benchmark::State& s) {
    scale_rows_bench<true>(s, 0x10000);
}
void BM_scale_rows_2x(benchmark::State& s) {
    scale_rows_bench<false>(s, 0x8000);
}
void BM_scale_rows_mirror(benchmark::State& s) {
    scale_rows_bench<false>(s, -0x10000);
}
void BM_scale_rows_0_7x(benchmark::State& s) {
    scale_rows_bench<false>(s, 0x16DB6);
}
void BM_scale_rows_keyed_0_7x(benchmark::State& s) {
    scale_rows_bench<true>(s, 0x16DB6);
}

// As BM_scale_row_0_7x_new_step, through scale_rows.
void BM_scale_rows_0_7x_new_step(benchmark::State& state) {
    const uint32_t w = static_cast<uint32_t>(state.range(0));
    uint32_t turn = 0;
    for (auto _ : state) {
        // The job is rebuilt for each new step, but its row list is reused, so little is added to
        // the measured time.
        scale_rows(rows_job(w, 0x16DB6 + static_cast<int32_t>(turn++ % 64) * 97));
        benchmark::ClobberMemory();
    }
    rect_bytes(state);
}

// The gather plan alone for a row of this count, a new step each time (as
// BM_scale_rows_0_7x_new_step builds once per zoom).
void BM_scale_plan_build(benchmark::State& state) {
    const uint32_t w = static_cast<uint32_t>(state.range(0));
    uint32_t turn = 0;
    for (auto _ : state) {
        const int64_t step = 0x16DB6 + static_cast<int64_t>(turn++ % 64) * 97;
        // No pixels are touched, so no byte rate is set; read this one as time per call.
        benchmark::DoNotOptimize(scale_plan_find(step, w, 16));
    }
}

// Each Arg becomes a separate benchmark whose width is state.range(0).
BENCHMARK(BM_copy_rect)->Arg(16)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_copy_rows_memcpy)->Arg(16)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_fill_rect)->Arg(16)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_fill_rows_memset)->Arg(16)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_rows_memcpy)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_row_1x)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_row_keyed_1x)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_row_2x)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_row_mirror)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_row_0_7x)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_row_0_7x_new_step)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_rows_1x)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_rows_keyed_1x)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_rows_2x)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_rows_mirror)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_rows_0_7x)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_rows_keyed_0_7x)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_rows_0_7x_new_step)->Arg(64)->Arg(320)->Arg(640);
BENCHMARK(BM_scale_plan_build)->Arg(64)->Arg(320)->Arg(640);

}  // namespace
