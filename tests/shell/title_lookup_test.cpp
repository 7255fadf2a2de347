// Finding the palette and picture entries of a title container: on the two
// built-in title resources, and on small containers of our own for the
// cases the resources do not have (several entries of a kind, a damaged or
// foreign container).
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "authoring/package_writer.h"
#include "resources/resources.h"
#include "shell/titles.h"

namespace {

uint16_t u16_at(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

class TitleResourceLookup : public ::testing::TestWithParam<int> {
protected:
    std::string_view name() const { return TITLE_RESOURCES[GetParam()]; }
};

// Each resource: header, block, one palette entry, one picture entry.
TEST_P(TitleResourceLookup, FindsItsOnePaletteAndItsOnePicture) {
    const std::span<const uint8_t> res = find_resource(name());
    ASSERT_GT(res.size(), 50u);
    // Where the entries' data lie, walked here from the layout.
    const size_t palette_entry = 40 + 2 + u16_at(res, 40);
    ASSERT_EQ(res[palette_entry], 0);
    const size_t palette_data = palette_entry + 7 + u16_at(res, palette_entry + 1);
    const size_t picture_entry = palette_data + u16_at(res, palette_entry + 5);
    ASSERT_EQ(res[picture_entry], 1);
    const size_t picture_data = picture_entry + 5 + 8 + u16_at(res, picture_entry + 1);

    uint16_t first = 0xFFFF, length = 0;
    EXPECT_EQ(nak_find_entry(name(), 0, 0, &first, &length), res.data() + palette_data);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(length, 768);
    EXPECT_EQ(nak_find_entry(name(), 0, 0, nullptr, nullptr), res.data() + palette_data);
    EXPECT_EQ(nak_find_entry(name(), 0, 1, nullptr, nullptr), nullptr);

    // Any kind but 0 counts pictures; the address is just after the
    // entry's header and name, where the stream begins.
    size_t size = 0;
    EXPECT_EQ(nak_find_entry(name(), 1, 0, nullptr, nullptr, &size), res.data() + picture_data);
    EXPECT_EQ(size, u16_at(res, picture_entry + 3));
    EXPECT_EQ(nak_find_entry(name(), 3, 0, nullptr, nullptr), res.data() + picture_data);
    EXPECT_EQ(nak_find_entry(name(), -1, 0, nullptr, nullptr), res.data() + picture_data);
    EXPECT_EQ(nak_find_entry(name(), 1, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(nak_find_entry(name(), 1, -1, nullptr, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleResourceLookup, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(TITLE_RESOURCES[info.param]); });

TEST(TitleLookup, ResourceNamesAreFoundWithoutRegardToCase) {
    std::array<Rgb, 256> colours;
    EXPECT_TRUE(make_title_palette("titlen2", 0, &colours));
    EXPECT_FALSE(make_title_palette("TITLEN3", 0, &colours));
    EXPECT_FALSE(make_title_palette("", 0, &colours));
    EXPECT_FALSE(make_title_palette("TITLEN1", 1, &colours));
    static std::array<uint8_t, 640 * 240> pixels;
    EXPECT_FALSE(make_title_bitmap("TITLEN3", 0, "TITLEN1", 0, &pixels, &colours));
    EXPECT_FALSE(make_title_bitmap("TITLEN1", 1, "TITLEN1", 0, &pixels, &colours));
    EXPECT_FALSE(make_title_bitmap("TITLEN1", 0, "TITLEN1", 1, &pixels, &colours));
    EXPECT_TRUE(make_title_bitmap("TITLEN1", 0, "TITLEN2", 0, &pixels, &colours));
}

// Two palettes and two pictures, interleaved, with a header block and
// entry names of their own.
Bytes four_entries() {
    NakRecord p0{NakRecord::PALETTE, 0, Bytes(6, 0x11), 2, Bytes{'p'}, {}};
    NakRecord c0{NakRecord::PICTURE, 2, Bytes(5, 0x22), 0, Bytes{'a', 'b'}, {}};
    NakRecord p1{NakRecord::PALETTE, 0, Bytes(9, 0x33), 7, Bytes{}, {}};
    NakRecord c1{NakRecord::PICTURE, 3, Bytes(4, 0x44), 0, Bytes{'c'}, {}};
    NakHeader header;
    header.block = Bytes{'t', 'i', 't', 'l', 'e', '\r', '\n', 0};
    return build_nak_section({p0, c0, p1, c1}, header);
}

TEST(TitleLookup, CountsEntriesOfEachKindInContainerOrder) {
    const Bytes b = four_entries();
    uint16_t first = 0, length = 0;
    size_t size = 0;
    const uint8_t* p = nak_find_in(b, 0, 1, &first, &length, &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(first, 21);
    EXPECT_EQ(length, 9);
    EXPECT_EQ(size, static_cast<size_t>(b.data() + b.size() - p));  // what is left after it
    p = nak_find_in(b, 1, 1, nullptr, nullptr, &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, b.data() + b.size() - 4);
    EXPECT_EQ(size, 4u);
    p = nak_find_in(b, 1, 0, nullptr, nullptr, &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x22);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(nak_find_in(b, 0, 2, nullptr, nullptr), nullptr);
    EXPECT_EQ(nak_find_in(b, 1, 2, nullptr, nullptr), nullptr);
}

TEST(TitleLookup, NothingIsFoundInAForeignOrDamagedContainer) {
    const Bytes good = four_entries();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes foreign = good;
    foreign[2] = 'X';
    Bytes lower = good;
    lower[0] = 'n';
    Bytes cut_header(good.begin(), good.begin() + 41);
    for (const Case& c : {Case{"not NAK", foreign}, Case{"nak in lower case", lower},
                          Case{"two bytes", Bytes{'N', 'A'}}, Case{"empty", Bytes{}},
                          Case{"header cut short", cut_header}}) {
        for (int kind : {0, 1}) {
            EXPECT_EQ(nak_find_in(c.bytes, kind, 0, nullptr, nullptr), nullptr)
                << c.what << " kind " << kind;
        }
    }
}

TEST(TitleLookup, AnUnknownTypeOrTheEndStopsTheSearch) {
    const Bytes good = four_entries();
    // The first palette entry's type byte becomes 4: nothing after it counts.
    const size_t first_entry = 40 + 2 + 8;
    Bytes unknown = good;
    ASSERT_EQ(unknown[first_entry], 0);
    unknown[first_entry] = 4;
    EXPECT_EQ(nak_find_in(unknown, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(nak_find_in(unknown, 1, 0, nullptr, nullptr), nullptr);

    // Cut inside the second palette's data: the first entries are still
    // found, the entries beyond the end are not.
    const uint8_t* second_palette = nak_find_in(good, 0, 1, nullptr, nullptr);
    ASSERT_NE(second_palette, nullptr);
    const Bytes cut(good.begin(), good.begin() + (second_palette - good.data()) + 3);
    EXPECT_NE(nak_find_in(cut, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_NE(nak_find_in(cut, 1, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(nak_find_in(cut, 1, 1, nullptr, nullptr), nullptr);
    // The entry found there has only the bytes the container still holds.
    size_t size = 0;
    EXPECT_NE(nak_find_in(cut, 0, 1, nullptr, nullptr, &size), nullptr);
    EXPECT_EQ(size, 3u);
}

}  // namespace
