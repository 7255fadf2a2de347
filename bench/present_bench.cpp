// A script's present of a whole 640 x 480 screen on the headless platform:
// through the DIB-section driver (one view copied 1:1, and the reset view
// doubled in screen mode 0) and through the full-screen driver (1:1 and
// doubled), beside the least work each must do in the same run: one palette
// lookup per screen pixel for the window, memcpy of the screen's bytes for the
// full screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "picture/frame_buffer.h"
#include "picture/palette.h"
#include "platform/headless/headless.h"
#include "shell/engine_reset.h"
#include "video/video.h"

namespace {

constexpr int SCREEN_PIXELS = 640 * 480;

// A started driver showing a script's views, with a frame buffer of varied bytes.
void start(int mode, int32_t screen_mode, View view) {
    platform_use(&HEADLESS_PLATFORM);
    headless_reset();
    engine_reset();
    video_init();
    video_install_driver(MODE_DIRECTDRAW, &DIRECTDRAW_DRIVER);
    video_install_driver(MODE_DIB, &DIB_DRIVER);
    WindowSpec spec;
    spec.client_width = 320;
    spec.client_height = 240;
    platform->window_create(spec);
    video_select(mode);
    video.current.begin_display();
    for (int i = 0; i < FB_BYTES; ++i) frame_buffer[i] = static_cast<uint8_t>(i * 7 + i / 640);
    video.views = ViewTable{};
    video.views[0] = view;
    video.screen_mode = screen_mode;
    video.clear_request = 0;
}

void present_bench(benchmark::State& state, int mode, int32_t screen_mode, View view) {
    start(mode, screen_mode, view);
    for (auto _ : state) {
        video.current.present();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SCREEN_PIXELS);
    video_shutdown();
}

void BM_PresentDibCopy(benchmark::State& state) {
    present_bench(state, MODE_DIB, 3, View{0, 0, 640, 480, 0, 0});
}
BENCHMARK(BM_PresentDibCopy);

void BM_PresentDibDoubled(benchmark::State& state) {
    present_bench(state, MODE_DIB, 0, View{0, 0, 320, 240, 0, -20});
}
BENCHMARK(BM_PresentDibDoubled);

// The window's rival: every screen pixel through a 256-entry colour table.
void BM_PresentRivalLookup(benchmark::State& state) {
    std::vector<uint8_t> src(SCREEN_PIXELS), rgb(SCREEN_PIXELS * 3);
    for (int i = 0; i < SCREEN_PIXELS; ++i) src[i] = static_cast<uint8_t>(i * 7 + i / 640);
    Rgb colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    for (auto _ : state) {
        for (int i = 0; i < SCREEN_PIXELS; ++i) {
            const Rgb& c = colours[src[i]];
            rgb[3 * i] = c.r, rgb[3 * i + 1] = c.g, rgb[3 * i + 2] = c.b;
        }
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SCREEN_PIXELS);
}
BENCHMARK(BM_PresentRivalLookup);

void BM_PresentFullScreenCopy(benchmark::State& state) {
    present_bench(state, MODE_DIRECTDRAW, 3, View{0, 0, 640, 480, 0, 0});
}
BENCHMARK(BM_PresentFullScreenCopy);

void BM_PresentFullScreenDoubled(benchmark::State& state) {
    present_bench(state, MODE_DIRECTDRAW, 2, View{0, 0, 320, 240, 0, 0});
}
BENCHMARK(BM_PresentFullScreenDoubled);

// The full screen's rival: the screen's bytes copied once.
void BM_PresentRivalMemcpy(benchmark::State& state) {
    std::vector<uint8_t> src(SCREEN_PIXELS, 1), dst(SCREEN_PIXELS);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), SCREEN_PIXELS);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SCREEN_PIXELS);
}
BENCHMARK(BM_PresentRivalMemcpy);

}  // namespace
