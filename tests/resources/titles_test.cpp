// The title containers as the title screen reads them: the layout of the
// header, block and entries, and the picture stream decoded into a
// 640-wide buffer as the title code decodes it, against the art redrawn.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "picture/cg_test_util.h"
#include "resources/art/titles.h"
#include "resources/resources.h"

namespace {

// Reads with every length checked against the end of the container.
struct Reader {
    std::span<const uint8_t> b;
    size_t pos = 0;
    bool ok = true;

    std::vector<uint8_t> bytes(size_t n) {
        if (!ok || n > b.size() - pos) {
            ok = false;
            return {};
        }
        pos += n;
        return {b.begin() + (pos - n), b.begin() + pos};
    }
    uint32_t u16() {
        std::vector<uint8_t> v = bytes(2);
        return v.empty() ? 0 : v[0] | v[1] << 8;
    }
};

struct Entry {
    uint8_t type = 0;
    uint32_t first = 0;  // palette: first entry x 3
    std::vector<uint8_t> fixed, name, data;
};

struct Container {
    std::vector<uint8_t> magic, tag, block;
    std::vector<Entry> entries;
    bool well_formed = false;  // every length inside, nothing left over
};

Container read_container(std::span<const uint8_t> bytes) {
    Reader r{bytes};
    Container c;
    c.magic = r.bytes(3);
    r.bytes(5);
    c.tag = r.bytes(4);
    r.bytes(28);
    c.block = r.bytes(r.u16());
    while (r.ok && r.pos < bytes.size()) {
        Entry e;
        e.type = r.bytes(1)[0];
        if (e.type == 0) {
            const uint32_t x = r.u16();
            e.first = r.u16();
            const uint32_t d = r.u16();
            e.name = r.bytes(x);
            e.data = r.bytes(d);
        } else {
            const uint32_t a = r.u16(), b = r.u16();
            e.fixed = r.bytes(8);
            e.name = r.bytes(a);
            e.data = r.bytes(b);
        }
        c.entries.push_back(std::move(e));
    }
    c.well_formed = r.ok && r.pos == bytes.size();
    return c;
}

std::string text(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

class TitleTest : public ::testing::TestWithParam<int> {
protected:
    std::span<const uint8_t> resource() const { return find_resource(TITLE_RESOURCES[GetParam()]); }
};

TEST_P(TitleTest, ContainerHoldsOnePaletteThenOnePicture) {
    const Container c = read_container(resource());
    ASSERT_TRUE(c.well_formed);
    EXPECT_EQ(text(c.magic), "NAK");
    ASSERT_EQ(c.tag.size(), 4u);
    for (uint8_t ch : c.tag) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << int(ch);

    // One line of text, then the line break and the NUL.
    const std::string block = text(c.block);
    ASSERT_GE(block.size(), 4u);
    EXPECT_EQ(block.substr(block.size() - 3), std::string("\r\n\0", 3));
    EXPECT_EQ(block.find_first_of(std::string("\r\n\0", 3)), block.size() - 3);

    ASSERT_EQ(c.entries.size(), 2u);
    const Entry& palette = c.entries[0];
    EXPECT_EQ(palette.type, 0);
    EXPECT_EQ(palette.first, 0u);
    ASSERT_EQ(palette.data.size(), 768u);
    const IndexedImage image = draw_title(GetParam());
    EXPECT_TRUE(std::equal(palette.data.begin(), palette.data.end(), image.palette.begin()));
    EXPECT_EQ(palette.data[0] | palette.data[1] | palette.data[2], 0) << "entry 0 is black";

    const Entry& picture = c.entries[1];
    EXPECT_EQ(picture.type, 1);
    // 0, 0, 319, 239 as 16-bit little-endian numbers.
    EXPECT_EQ(picture.fixed, (std::vector<uint8_t>{0, 0, 0, 0, 0x3F, 0x01, 0xEF, 0x00}));
}

TEST_P(TitleTest, PictureDecodesToTheDrawingInTheLeftHalf) {
    const Container c = read_container(resource());
    ASSERT_TRUE(c.well_formed);
    ASSERT_EQ(c.entries.size(), 2u);
    const std::vector<uint8_t>& stream = c.entries[1].data;
    const IndexedImage image = draw_title(GetParam());
    ASSERT_EQ(image.width, uint32_t(TITLE_WIDTH));
    ASSERT_EQ(image.height, uint32_t(TITLE_HEIGHT));

    // The title code's 640 x 240 buffer, zeroed; and a whole frame buffer
    // with a pattern, where nothing outside the picture may change.
    struct Background {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    for (Background bg : {Background{"640 x 240, zeroed", std::vector<uint8_t>(640 * 240, 0)},
                          Background{"640 x 600, patterned", patterned(FB_BYTES)}}) {
        std::vector<uint8_t> buf = bg.bytes;
        EXPECT_EQ(decode_into(buf, stream, 0, 0), 0) << bg.what;
        size_t wrong_inside = 0, changed_outside = 0;
        for (size_t i = 0; i < buf.size(); ++i) {
            const size_t x = i % 640, y = i / 640;
            if (x < 320 && y < 240) {
                wrong_inside += buf[i] != image.at(x, y);
            } else {
                changed_outside += buf[i] != bg.bytes[i];
            }
        }
        EXPECT_EQ(wrong_inside, 0u) << bg.what;
        EXPECT_EQ(changed_outside, 0u) << bg.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleTest, ::testing::Range(0, TITLE_COUNT),
                         [](const auto& info) { return std::string(TITLE_RESOURCES[info.param]); });

TEST(Titles, TheTwoPicturesDiffer) {
    const IndexedImage a = draw_title(0), b = draw_title(1);
    size_t differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const uint8_t* pa = &a.palette[a.pixels[i] * 3];
        const uint8_t* pb = &b.palette[b.pixels[i] * 3];
        differ += !std::equal(pa, pa + 3, pb);
    }
    // Different scenes, not one picture with a few pixels changed.
    EXPECT_GT(differ, a.pixels.size() / 2);
    EXPECT_NE(
        std::vector<uint8_t>(find_resource("TITLEN1").begin(), find_resource("TITLEN1").end()),
        std::vector<uint8_t>(find_resource("TITLEN2").begin(), find_resource("TITLEN2").end()));
}

}  // namespace
