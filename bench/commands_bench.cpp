// Full-screen (640 x 480) zoom, orm and box as the script commands run them,
// beside memcpy of the same number of bytes. Source rows lie 120 rows from
// their destination rows, as a copy between the visible screen and the work
// rows below it would.
#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "interpreter/commands.h"
#include "interpreter/interpreter.h"
#include "picture/frame_buffer.h"

namespace {

// Runs the zoom, orm and box handlers with a full screen of work per iteration, and memcpy as the
// yardstick. The handlers take no arguments: run() puts the values into the shared
// interpreter.operands and then calls, so filling the operands is part of the measured time. A
// BenchBuffer must be alive around these calls, because it is what points the global frame_buffer
// at real memory. Each benchmark reports SCREEN_BYTES per iteration, which makes the rates
// directly comparable.
constexpr int SCREEN_BYTES = 640 * 480;

struct BenchBuffer {
    BenchBuffer() : bytes(FB_BYTES) {
        // The i / 640 term shifts the pattern from row to row: the first byte of row 0 is 0, that
        // of row 1 is 4481 mod 256 = 129.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 640);
        frame_buffer = bytes.data();
        frame_buffer_bytes = FB_BYTES;
    }
    ~BenchBuffer() { frame_buffer = nullptr; }
    std::vector<uint8_t> bytes;
};

// Clearing first makes trailing operands that the list omits read as 0, not as leftovers of an
// earlier command. The list must fit in interpreter.operands.
void run(void (*handler)(), std::initializer_list<int32_t> operands) {
    interpreter.operands.fill(0);
    int i = 0;
    for (int32_t value : operands) interpreter.operands[i++] = value;
    handler();
}

void BM_memcpy(benchmark::State& state) {
    std::vector<uint8_t> src(SCREEN_BYTES, 1), dst(SCREEN_BYTES);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), SCREEN_BYTES);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_BYTES);
}
BENCHMARK(BM_memcpy);

// The same bytes as 480 rows of 640 within a frame buffer, 120 rows apart.
void BM_memcpy_rows(benchmark::State& state) {
    BenchBuffer fb;
    for (auto _ : state) {
        // Ascending order matters within a pass: row 120 is read for row 0 before it is
        // overwritten at row = 120.
        for (int row = 0; row < 480; ++row)
            std::memcpy(frame_buffer + row * 640, frame_buffer + (row + 120) * 640, 640);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_BYTES);
}
BENCHMARK(BM_memcpy_rows);

void zoom_bench(benchmark::State& state, std::initializer_list<int32_t> operands) {
    BenchBuffer fb;
    for (auto _ : state) {
        run(cmd_zoom, operands);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_BYTES);
}

void BM_zoom_copy(benchmark::State& state) {
    zoom_bench(state, {0, 120, 0, 0, 640, 480, 640, 480});
}
BENCHMARK(BM_zoom_copy);

void BM_zoom_double(benchmark::State& state) {
    // 320 to 640 is twice across, but 120 to 480 is four times down.
    zoom_bench(state, {0, 480, 0, 0, 320, 120, 640, 480});
}
BENCHMARK(BM_zoom_double);

void BM_zoom_mirrored_keyed(benchmark::State& state) {
    zoom_bench(state, {0, 120, 639, 479, 640, 480, -640, -480, 1, 0});
}
BENCHMARK(BM_zoom_mirrored_keyed);

void BM_zoom_three_halves(benchmark::State& state) {
    // 640 / 427 is about 1.499 and 480 / 320 is 1.5.
    zoom_bench(state, {0, 280, 0, 0, 427, 320, 640, 480});
}
BENCHMARK(BM_zoom_three_halves);

void BM_orm(benchmark::State& state) {
    BenchBuffer fb;
    for (auto _ : state) {
        run(cmd_orm, {0, 120, 0, 0, 640, 480, 1});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_BYTES);
}
BENCHMARK(BM_orm);

void BM_box(benchmark::State& state) {
    BenchBuffer fb;
    for (auto _ : state) {
        run(cmd_box, {0, 0, 639, 479, 5});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * SCREEN_BYTES);
}
BENCHMARK(BM_box);

}  // namespace
