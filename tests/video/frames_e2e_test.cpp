// What the screen shows after a script's present, through the player itself:
// for every screen mode, full and half size, the window drivers and the full
// screen, the frame `tavro --headless --frames` writes equals the picture the
// views' geometry gives, worked out here from the frame buffer and palette
// that `qlstool exec` reports for the same package.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/png_io.h"
#include "support/rgb_png.h"
#include "support/run_tool.h"

namespace {

namespace fs = std::filesystem;

constexpr int FB_W = 640, FB_H = 600;

struct Frame {
    int width, height;
    std::vector<uint8_t> rgb;

    void put(int64_t x, int64_t y, const uint8_t* c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
};

struct ViewSpec {
    int64_t sx, sy, w, h, dx, dy;
};

// The views every case draws: the reset view 0, one at an odd position,
// one whose source runs past the frame buffer's right edge, one mostly off
// the screen.
const ViewSpec VIEWS[] = {
    {0, 0, 320, 200, 0, 0},
    {400, 300, 150, 90, 37, 13},
    {550, 500, 100, 80, 300, 200},
    {10, 10, 64, 48, 600, 460},
};

// A 160 x 120 picture of all 256 colours, drawn over the whole frame buffer.
constexpr int TILE_W = 160, TILE_H = 120;

void write_tile(const fs::path& path) {
    IndexedImage image;
    image.width = TILE_W;
    image.height = TILE_H;
    image.colours = 256;
    for (int i = 0; i < 256; ++i) {
        image.palette[3 * i] = static_cast<uint8_t>(i);
        image.palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        image.palette[3 * i + 2] = static_cast<uint8_t>(i * 37);
    }
    for (int y = 0; y < TILE_H; ++y)
        for (int x = 0; x < TILE_W; ++x)
            image.pixels.push_back(static_cast<uint8_t>((x * 7) ^ (y * 13)));
    write_indexed_png(path.string(), image);
}

std::string script(int mode) {
    std::string s = "pal0\n";
    for (int y = 0; y < FB_H; y += TILE_H)
        for (int x = 0; x < FB_W; x += TILE_W)
            s += "d0," + std::to_string(x) + "," + std::to_string(y) + "\n";
    s += "gmode" + std::to_string(mode) + "\n";
    for (int v = 1; v < 4; ++v) {
        const ViewSpec& w = VIEWS[v];
        s += "wsize" + std::to_string(w.dx) + "," + std::to_string(w.dy) + "," +
             std::to_string(w.w) + "," + std::to_string(w.h) + "," + std::to_string(v) + "\n";
        s += "wmove" + std::to_string(w.sx) + "," + std::to_string(w.sy) + "," + std::to_string(v) +
             "\n";
    }
    return s + "disp0\nt6\n\\\n";
}

class Frames : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<uint8_t> fb;
    std::vector<uint8_t> palette;  // 256 x RGB

    void SetUp() override {
        dir = fs::temp_directory_path() / ("tavro_frames_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // Packs the package for `mode` and reads its frame buffer and palette.
    void pack(int mode) {
        write_tile(dir / "tile.png");
        const std::string picture = "tile.png";  // beside the manifest
        write("main.txt", script(mode));
        write("m.json", "{\"sections\":[{\"name\":\"p.nak\",\"nak\":[{\"palette_png\":\"" +
                            picture + "\"},{\"picture\":\"" + picture +
                            "\"}]}],\"script\":\"main.txt\"}");
        ASSERT_EQ(
            run_qlstool("pack " + (dir / "m.json").string() + " --out " + (dir / "p.qls").string())
                .status,
            0);
        ToolResult r = run_qlstool("exec --json --frame " + (dir / "fb.bin").string() +
                                   " --package " + (dir / "p.qls").string());
        ASSERT_EQ(r.status, 0);
        std::ifstream in(dir / "fb.bin", std::ios::binary);
        fb.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(fb.size(), size_t(FB_W) * FB_H);
        palette.clear();
        for (const auto& c : r.json["base_palette"])
            for (int k = 0; k < 3; ++k) palette.push_back(c[k].get<uint8_t>());
    }

    // Runs the player with `gtype` (1 full screen, 2 DIB, 3 WinG) and reads
    // the first presented frame.
    RgbImage present(int gtype, bool half) {
        fs::remove_all(dir / "frames");
        write("TAVRO.ini", "[TAVRO1]\nSAVEINI=1\nGTYPE=" + std::to_string(gtype) + "\n");
        const std::string args = "--headless --second-path --program-dir " + dir.string() +
                                 " --frames " + (dir / "frames").string() + (half ? " -SM " : " ") +
                                 (dir / "p.qls").string();
        EXPECT_EQ(run_program("tavro", args).status, 0) << args;
        std::vector<fs::path> presents;
        for (const auto& e : fs::directory_iterator(dir / "frames"))
            if (e.path().string().find("-present.png") != std::string::npos)
                presents.push_back(e.path());
        std::sort(presents.begin(), presents.end());
        RgbImage image;
        if (presents.empty()) {
            ADD_FAILURE() << "no presented frame";
            return image;
        }
        EXPECT_TRUE(read_rgb_png(presents.front().string(), &image));
        return image;
    }

    const uint8_t* colour_at_linear(int64_t offset) const {
        return palette.data() + 3 * fb[static_cast<size_t>(offset)];
    }

    // A window driver: each view's source rectangle (clipped to the 640 x 600
    // bitmap) stretched nearest-neighbour to its client rectangle.
    Frame window_expectation(int mode, bool half) const {
        Frame f{half ? 320 : 640, half ? 240 : 480, {}};
        f.rgb.assign(size_t(f.width) * f.height * 3, 0);
        for (const ViewSpec& v : VIEWS) {
            int64_t x, y, w, h;
            const int64_t k = (mode == 0 || mode == 2) ? 2 : 1;  // full size doubles 0 and 2
            const int64_t band = (mode == 0 || mode == 1) ? 40 : 0;
            if (!half) {
                x = k * v.dx, y = k * v.dy + band, w = k * v.w, h = k * v.h;
            } else {
                const int64_t d = 2 / k;  // 1 for modes 0 and 2, 2 for 1 and 3
                x = v.dx / d, y = v.dy / d + band / 2, w = v.w / d, h = v.h / d;
            }
            for (int64_t j = 0; j < h; ++j)
                for (int64_t i = 0; i < w; ++i) {
                    const int64_t sx = v.sx + i * v.w / w, sy = v.sy + j * v.h / h;
                    if (sx < 0 || sx >= FB_W || sy < 0 || sy >= FB_H) continue;
                    f.put(x + i, y + j, colour_at_linear(sy * FB_W + sx));
                }
        }
        return f;
    }

    // The full screen: 1:1 or doubled copies at a position aligned down to 4
    // bytes, reading the frame buffer linearly; nothing past the screen's
    // edges is drawn.
    Frame fullscreen_expectation(int mode, bool half) const {
        // The cleared surfaces hold colour 0 of the palette.
        Frame f{640, 480, {}};
        for (int i = 0; i < 640 * 480; ++i)
            f.rgb.insert(f.rgb.end(), palette.begin(), palette.begin() + 3);
        for (const ViewSpec& v : VIEWS) {
            int64_t x = v.dx, y = v.dy;
            bool doubled = false;
            if (mode == 0) {
                if (half)
                    x += 160, y += 140;
                else
                    y += 20, doubled = true;
            } else if (mode == 1) {
                y += 40;
            } else if (mode == 2) {
                if (half)
                    x += 160, y += 120;
                else
                    doubled = true;
            }
            const int64_t s = doubled ? 2 : 1;
            const int64_t start = (s * y * 640 + s * x) / 4 * 4;
            const int64_t row = start / 640, col = start % 640;
            for (int64_t j = 0; j < v.h; ++j)
                for (int64_t i = 0; i < v.w; ++i) {
                    const int64_t src = (v.sy + j) * FB_W + v.sx + i;
                    if (src < 0 || src >= int64_t(fb.size())) continue;
                    for (int64_t a = 0; a < s; ++a)
                        for (int64_t b = 0; b < s; ++b) {
                            const int64_t px = col + s * i + b;
                            if (px < 640) f.put(px, row + s * j + a, colour_at_linear(src));
                        }
                }
        }
        return f;
    }

    static void expect_same(const RgbImage& got, const Frame& want, const std::string& what) {
        ASSERT_EQ(got.width, want.width) << what;
        ASSERT_EQ(got.height, want.height) << what;
        int wrong = 0;
        for (int y = 0; y < want.height && wrong < 5; ++y)
            for (int x = 0; x < want.width && wrong < 5; ++x) {
                const uint8_t* g = got.at(x, y);
                const uint8_t* w = want.rgb.data() + (size_t(y) * want.width + x) * 3;
                if (g[0] != w[0] || g[1] != w[1] || g[2] != w[2]) {
                    ++wrong;
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ")";
                }
            }
    }
};

TEST_F(Frames, EveryScreenModeAtBothSizesOnEveryDriver) {
    for (int mode = 0; mode < 4; ++mode) {
        pack(mode);
        for (bool half : {false, true}) {
            const std::string what = "mode " + std::to_string(mode) + (half ? " half" : " full");
            expect_same(present(2, half), window_expectation(mode, half), "DIB " + what);
            expect_same(present(3, half), window_expectation(mode, half), "WinG " + what);
            expect_same(present(1, half), fullscreen_expectation(mode, half),
                        "full screen " + what);
        }
    }
}

}  // namespace
