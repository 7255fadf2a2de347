/*
 * Encodes pictures and runs the streams through the real decoder to see that the same pixels come
 * back. Each round trip decodes into a private buffer filled with noise, so pixels that should
 * stay untouched are checked as closely as drawn ones. Further tests hold the encoder to small
 * sizes, to a choice between equally short copies and to its size limits. The decoder draws
 * through the global frame buffer, which is swapped for each decode.
 */
#include "authoring/cg_encode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "authoring/png_io.h"
#include "picture/cg.h"
#include "picture/cg_opcodes.h"
#include "picture/frame_buffer.h"

namespace {

// The same seed gives the same bytes, so a failure can be repeated.
std::vector<uint8_t> background(uint32_t seed) {
    std::vector<uint8_t> v(FB_BYTES);
    std::mt19937 rng(seed);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Points the global frame buffer at buf, which must hold FB_BYTES bytes, and puts the old one back
// afterwards. The result is the decoder's own, expected to be the low byte of the picture's
// parameter.
int decode(std::vector<uint8_t>& buf, const std::vector<uint8_t>& stream) {
    uint8_t* saved = frame_buffer;
    uint32_t saved_bytes = frame_buffer_bytes;
    frame_buffer = buf.data();
    frame_buffer_bytes = FB_BYTES;
    int r = cg_decode(0, 0, stream.data(), stream.size());
    frame_buffer = saved;
    frame_buffer_bytes = saved_bytes;
    return r;
}

// Decodes over two backgrounds: opaque pixels come out as in the picture,
// everything else keeps the background.
void expect_round_trip(const IndexedImage& img, const std::string& name, uint16_t param = 0x1234) {
    std::vector<uint8_t> stream = cg_encode(img, param);
    EXPECT_EQ(cg_parameter(stream.data(), stream.size()), param) << name;
    // With two backgrounds, a pixel that was wrongly skipped but happens to match the noise under
    // one seed is very likely to show under the other.
    for (uint32_t seed : {1u, 2u}) {
        std::vector<uint8_t> buf = background(seed), before = buf;
        // For the default parameter 0x1234 this is 0x34.
        EXPECT_EQ(decode(buf, stream), param & 0xFF) << name;
        for (uint32_t y = 0; y < FB_ROWS; ++y) {
            for (uint32_t x = 0; x < FB_PITCH; ++x) {
                size_t i = y * FB_PITCH + x;
                // The bounds come first, so that transparent() is not asked about a pixel outside
                // the picture.
                bool drawn = x < img.width && y < img.height && !img.transparent(x, y);
                uint8_t want = drawn ? img.at(x, y) : before[i];
                ASSERT_EQ(buf[i], want) << name << " at " << x << "," << y << " seed " << seed;
            }
        }
    }
}

TEST(CgEncode, RoundTripsEveryFixturePicture) {
    int seen = 0, with_alpha = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TAVRO_FIXTURES_DIR) + "/pictures")) {
        if (entry.path().extension() != ".png") continue;
        IndexedImage img = read_indexed_png(entry.path().string());
        bool alpha = false;
        // Counts a picture as having alpha when a transparent colour is in use, not merely present
        // in its palette.
        for (uint8_t v : img.pixels) alpha |= img.alpha[v] == 0;
        with_alpha += alpha;
        expect_round_trip(img, entry.path().filename().string());
        ++seen;
    }
    // Without these minimums an empty or misplaced fixture directory would pass.
    EXPECT_GE(seen, 6);
    EXPECT_GE(with_alpha, 2);
}

// Builds a repeatable picture with colours 1 to `colours`; index 0 is kept for transparent pixels.
// Since 0 is also copied from the left and from above, holes spread beyond their own draw.
IndexedImage make_image(uint32_t w, uint32_t h, uint32_t seed, int colours, int transparent_every) {
    IndexedImage img;
    img.width = w;
    img.height = h;
    img.colours = 256;
    img.alpha[0] = 0;
    std::mt19937 rng(seed);
    img.pixels.resize(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t v = static_cast<uint8_t>(1 + (rng() % colours));
            // Short runs and repeats from above so that copies are worth it.
            if (rng() % 3 == 0 && x > 0) v = img.pixels[y * w + x - 1];
            if (rng() % 4 == 0 && y > 0) v = img.pixels[(y - 1) * w + x];
            // A setting of 0 turns holes off and avoids a remainder by zero; 1 makes every pixel
            // transparent, since any number leaves 0 when divided by 1.
            if (transparent_every && rng() % transparent_every == 0) v = 0;
            img.pixels[static_cast<size_t>(y) * w + x] = v;
        }
    return img;
}

TEST(CgEncode, RoundTripsAwkwardShapes) {
    struct Case {
        const char* what;
        uint32_t w, h;
        int colours, transparent_every;
    } cases[] = {
        {"one pixel", 1, 1, 1, 0},
        {"one column", 1, 600, 3, 0},
        {"odd width, scattered holes", 77, 33, 40, 5},
        {"full width and height", 640, 600, 6, 0},
        {"full width with holes", 640, 130, 200, 3},
        {"mostly transparent", 300, 250, 20, 1},
        {"many colours", 257, 101, 255, 0},
        {"every other pixel transparent", 9, 9, 4, 2},
    };
    uint32_t seed = 1;
    for (const Case& c : cases)
        expect_round_trip(make_image(c.w, c.h, seed++, c.colours, c.transparent_every), c.what);

    // Wholly transparent: five empty bands and the parameter.
    IndexedImage none = make_image(50, 50, 9, 3, 0);
    for (auto& v : none.pixels) v = 0;
    std::vector<uint8_t> stream = cg_encode(none, 7);
    // That is 39 bytes: 32 before the first instruction, one band end for each of five bands, and
    // two for the parameter.
    EXPECT_EQ(stream.size(), 32u + 5 + 2);
    expect_round_trip(none, "all transparent", 7);
}

TEST(CgEncode, FlatAreasBecomeLongCopies) {
    // A 640 x 600 picture of one colour: a handful of instructions per band.
    IndexedImage flat = make_image(640, 600, 3, 1, 0);
    std::vector<uint8_t> stream = cg_encode(flat, 0);
    // The bound is 92 bytes for 384000 pixels.
    EXPECT_LT(stream.size(), 32u + 5 * 12);
    expect_round_trip(flat, "flat");
}

// The opcodes of a stream's instructions, in order.
std::vector<uint8_t> opcodes(const std::vector<uint8_t>& stream) {
    // Walks the instructions without decoding them, stepping over each operand by its kind.
    // Stopping after CG_BANDS band ends keeps the parameter from being taken for opcodes.
    std::vector<uint8_t> ops;
    bool pending = false;
    for (size_t p = 32, bands = 0; p < stream.size() && bands < CG_BANDS;) {
        const uint8_t op = stream[p++];
        ops.push_back(op);
        if (op == CG_OP_BAND_END) {
            ++bands;
            // A half-used byte is not carried into the next band.
            pending = false;
            continue;
        }
        switch (cg_operand(op)) {
            case CG_NIBBLE:
                // Two nibble operands share one byte: the first steps over it, the second finds it
                // already passed.
                p += pending ? 0 : 1;
                pending = !pending;
                break;
            case CG_BYTE:
                p += 1;
                break;
            case CG_WORD:
                p += 2;
                break;
            case CG_NONE:
                break;
        }
    }
    return ops;
}

TEST(CgEncode, OfEqualSizesReadsPairsWrittenLongAgo) {
    // Row 1's second pair (1, 2) is both the pair before it and the pair up
    // and left: a one-byte copy either way, and the one from above does not
    // wait on the store just made.
    IndexedImage img;
    img.width = 4;
    img.height = 2;
    img.colours = 256;
    img.pixels = {1, 2, 3, 4, 1, 2, 1, 2};
    expect_round_trip(img, "shared pair");
    // The second pair of row 1 starts at offset 642 in the frame buffer. The same values lie at
    // 640, two bytes back, and at 0, which is 642 back.
    const std::vector<uint8_t> ops = opcodes(cg_encode(img, 0));
    for (uint8_t op : ops) {
        EXPECT_FALSE(op < 13) << "copy from the last pair: " << int(op);
        EXPECT_FALSE(op >= 0xD0 && op <= 0xDE) << "pair from the last pair: " << int(op);
    }
    EXPECT_NE(std::find(ops.begin(), ops.end(), 8 * 13), ops.end()) << "one pair from 642 back";
}

TEST(CgEncode, RefusesPicturesThatDoNotFit) {
    for (auto [w, h] : {std::pair{641u, 10u}, std::pair{10u, 601u}, std::pair{0u, 5u}}) {
        IndexedImage img;
        img.width = w;
        img.height = h;
        // The pixel count matches the stated size, so the refusal has to come from the size
        // itself.
        img.pixels.resize(static_cast<size_t>(w) * h);
        EXPECT_THROW(cg_encode(img, 0), CgEncodeError) << w << "x" << h;
    }
}

}  // namespace
