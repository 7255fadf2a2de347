/*
 * Checks that the indexed PNG encoder and decoder undo each other, and that the decoder refuses
 * other input with a PngError. Pictures come from one formula-driven helper and travel through
 * memory buffers, so no picture file is needed on disk. The refusal tests hand over foreign bytes
 * or damage an encoded picture, and compare the message where the reason matters. Patching a
 * header also means renewing its checksum, which a small CRC routine does.
 */
#include "authoring/png_io.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Needs 1 to 256 colours, since the count is a modulus and the pixels are bytes. Entries 1 and 2
// get their alpha whatever the count, so with two colours entry 2 lies past the palette in use.
// The i / w term shifts the pattern from row to row: at width 13 with 16 colours, pixel 13 is (65
// + 1) % 16 = 2.
IndexedImage sample(uint32_t w, uint32_t h, int colours) {
    IndexedImage img;
    img.width = w;
    img.height = h;
    img.colours = static_cast<uint32_t>(colours);
    for (int i = 0; i < colours; ++i) {
        img.palette[3 * i] = static_cast<uint8_t>(i * 7);
        img.palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        img.palette[3 * i + 2] = static_cast<uint8_t>(i * 3);
    }
    img.alpha[1] = 0;
    img.alpha[2] = 128;
    for (uint32_t i = 0; i < w * h; ++i)
        img.pixels.push_back(static_cast<uint8_t>((i * 5 + i / w) % colours));
    return img;
}

// Written at every bit depth (by the number of colours) and read back.
TEST(PngIo, WritesAndReadsBackPixelsPaletteAndAlpha) {
    // The counts sit at the edges of PNG's depths: 2 fits one bit, 3 needs two, 16 fits four and
    // 17 needs eight. A width of 13 leaves spare bits at the end of a row below eight bits.
    for (int colours : {2, 3, 16, 17, 256}) {
        for (bool filters : {false, true}) {
            IndexedImage img = sample(13, 7, colours);
            std::vector<uint8_t> png = encode_indexed_png(img, {9, filters});
            IndexedImage back = decode_indexed_png(png.data(), png.size());
            EXPECT_EQ(back.width, 13u);
            EXPECT_EQ(back.height, 7u);
            EXPECT_EQ(back.pixels, img.pixels) << colours;
            // The exact count comes back, not the capacity of the depth: 17 stays 17, not 256.
            EXPECT_EQ(back.colours, static_cast<uint32_t>(colours));
            EXPECT_EQ(back.alpha[1], 0);
            if (colours > 2) {
                EXPECT_EQ(back.alpha[2], 128);
            }
            // Picks an entry that sample() left opaque: the last one from 16 colours up, else
            // entry 3, which is past a palette of 2 or 3 and must still read 255.
            EXPECT_EQ(back.alpha[colours - 1 > 2 ? colours - 1 : 3], 255);
            for (int i = 0; i < 3 * colours; ++i) ASSERT_EQ(back.palette[i], img.palette[i]) << i;
        }
    }
}

TEST(PngIo, RefusesWhatIsNotAnIndexedPng) {
    std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_THROW(decode_indexed_png(junk.data(), junk.size()), PngError);
    IndexedImage img = sample(5, 5, 4);
    std::vector<uint8_t> png = encode_indexed_png(img);
    std::vector<uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
    EXPECT_THROW(decode_indexed_png(cut.data(), cut.size()), PngError);
    // An RGB file: a minimal 1 x 1 truecolour PNG.
    const uint8_t rgb[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                           0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                           0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
                           0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00,
                           0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D, 0xB0, 0x00, 0x00, 0x00,
                           0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // Caught by hand because the message matters: it shows that the colour type was refused, not
    // some damage in the bytes.
    try {
        decode_indexed_png(rgb, sizeof rgb);
        FAIL() << "an RGB file was accepted";
    } catch (const PngError& e) {
        EXPECT_STREQ(e.what(), "not an indexed-colour PNG");
    }
    EXPECT_THROW(read_indexed_png("/nonexistent/x.png"), PngError);
}

uint32_t crc32_of(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A header that claims more than 640 x 600 pixels is refused before anything
// of that size is allocated (here 60,000 x 60,000 from a file of 100 bytes).
TEST(PngIo, RefusesAClaimedSizePastTheScreenFromTheHeader) {
    // The two narrow sizes have a tiny area but pass one limit by a single pixel, so each side has
    // to be checked by itself.
    for (auto [w, h] : {std::pair{60000u, 60000u}, std::pair{641u, 1u}, std::pair{1u, 601u}}) {
        std::vector<uint8_t> png = encode_indexed_png(sample(2, 2, 2));
        // IHDR: length at 8, type at 12, width at 16, height at 20, CRC at 29.
        for (int i = 0; i < 4; ++i) {
            // PNG stores integers with the high byte first: 641 becomes 00 00 02 81.
            png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
            png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
        }
        // The CRC covers the 4 type bytes and 13 data bytes, offsets 12 to 28. With the old one
        // left in place, the header could be refused as damaged instead of as too large.
        uint32_t crc = crc32_of(png.data() + 12, 17);
        for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        try {
            decode_indexed_png(png.data(), png.size());
            ADD_FAILURE() << w << " x " << h << " was read";
        } catch (const PngError& e) {
            EXPECT_EQ(std::string(e.what()), "the picture is " + std::to_string(w) + " x " +
                                                 std::to_string(h) +
                                                 " pixels; at most 640 x 600 fit the screen");
        }
    }
}

}  // namespace
