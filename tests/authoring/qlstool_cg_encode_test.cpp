// qlstool cg-encode and cg-show on a fixture picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "authoring/png_io.h"
#include "picture/cg.h"
#include "picture/frame_buffer.h"
#include "support/run_tool.h"

namespace {

// Gives the tool's exit code, or -1 when the status is no normal exit, which matches none of the
// codes expected below. The output is thrown away. args reaches the shell unquoted, so paths in it
// must hold no blanks.
int run(const std::string& args) {
    int st =
        std::system((std::string(TAVRO_BIN_DIR) + "/qlstool " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A file that cannot be opened gives an empty vector, so callers check the size or the content.
std::vector<uint8_t> slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

TEST(QlstoolCgEncode, EncodesAndShowsAPicture) {
    // The process number keeps runs at the same time out of each other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tavro_cge_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string in = std::string(TAVRO_FIXTURES_DIR) + "/pictures/wizard_alpha.png";
    std::string cg = (dir / "w.cg").string(), pal = (dir / "w.pal").string(),
                shown = (dir / "w.png").string();
    ASSERT_EQ(run("cg-encode " + in + " --out " + cg + " --param 513 --palette-out " + pal), 0);
    std::vector<uint8_t> stream = slurp(cg), palette = slurp(pal);
    EXPECT_EQ(cg_parameter(stream.data(), stream.size()), 513);
    IndexedImage src = read_indexed_png(in);
    ASSERT_EQ(palette.size(), 768u);
    // Compares 768 bytes, 256 entries of 3; the size is asserted first so that the comparison
    // stays within src.palette.
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), src.palette.begin()));

    ASSERT_EQ(run("cg-show " + cg + " --palette " + pal + " --out " + shown + " --fill 3"), 0);
    IndexedImage back = read_indexed_png(shown);
    ASSERT_EQ(back.width, 640u);
    ASSERT_EQ(back.height, 600u);
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            // The picture lies at the top left of the screen; outside it, and where it is
            // transparent, the fill value 3 must show. The bounds are tested first so that src is
            // never asked about a pixel it lacks.
            bool drawn = x < src.width && y < src.height && !src.transparent(x, y);
            ASSERT_EQ(back.at(x, y), drawn ? src.at(x, y) : 3) << x << "," << y;
        }

    // Refused: not a PNG, too large; bad usage: no --out.
    EXPECT_EQ(run("cg-encode " + pal + " --out " + cg), 1);
    // One pixel wider than the screen. The writer accepts it, so the refusal comes from the tool.
    IndexedImage big;
    big.width = 641;
    big.height = 2;
    big.colours = 2;
    big.pixels.assign(641 * 2, 1);
    write_indexed_png((dir / "big.png").string(), big);
    EXPECT_EQ(run("cg-encode " + (dir / "big.png").string() + " --out " + cg), 1);
    EXPECT_EQ(run("cg-encode " + in), 2);
    // A stream longer than a package can hold is refused, naming its size.
    const std::string photo = std::string(TAVRO_FIXTURES_DIR) + "/pictures/rose_640x600.png";
    // Uses run_qlstool because run() discards the output, and the message is wanted here. The
    // exact size is part of it, so a change in how the encoder packs this picture changes the
    // expected text.
    ToolResult long_stream = run_qlstool("cg-encode --json " + photo + " --out " + cg);
    EXPECT_EQ(long_stream.status, 1);
    EXPECT_EQ(long_stream.json["error"],
              photo +
                  ": the CG stream would be 204373 bytes; a package holds a picture stream of "
                  "at most 65,535 bytes");
    // A CG stream given as the palette must be refused.
    EXPECT_EQ(run("cg-show " + cg + " --palette " + cg + " --out " + shown), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
