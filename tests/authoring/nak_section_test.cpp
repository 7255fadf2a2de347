// Picture and palette sections with the parts the loader passes over
// filled in (header fields, block, record names and fixed bytes), as the
// title containers use them: where the writer puts them, and the reader
// giving every record back.
#include <gtest/gtest.h>

#include "authoring/package_reader.h"
#include "authoring/package_writer.h"

namespace {

TEST(NakSection, HeaderBlockNamesAndFixedBytesRoundTrip) {
    NakHeader header;
    header.fields = {'T', 'A', 'G', '1', 9};
    header.block = {'o', 'n', 'e', '\r', '\n', 0};
    NakRecord palette;
    palette.kind = NakRecord::PALETTE;
    palette.type = 0;
    palette.first = 5;
    palette.header = {'p', 0};
    palette.data = {1, 2, 3, 4, 5, 6};
    NakRecord picture;
    picture.type = 2;
    picture.fixed = {1, 2, 3, 4, 5, 6, 7, 8};
    picture.header = {'q', 'r', 0};
    picture.data = {9, 8, 7};

    const Bytes s = build_nak_section({palette, picture}, header);
    const Bytes head(s.begin(), s.begin() + 48);
    EXPECT_EQ(head, (Bytes{'N', 'A', 'K', 0, 0, 0, 0, 0, 'T', 'A', 'G', '1', 9,   0,    0,    0,
                           0,   0,   0,   0, 0, 0, 0, 0, 0,   0,   0,   0,   0,   0,    0,    0,
                           0,   0,   0,   0, 0, 0, 0, 0, 6,   0,   'o', 'n', 'e', '\r', '\n', 0}));
    // Palette: type, X, first x 3, D, name, data; picture: type, A, B, the
    // fixed bytes, name, stream.
    const Bytes records(s.begin() + 48, s.end());
    EXPECT_EQ(records, (Bytes{0, 2, 0, 15, 0, 6, 0, 'p', 0, 1, 2, 3,   4,   5, 6, 2, 3,
                              0, 3, 0, 1,  2, 3, 4, 5,   6, 7, 8, 'q', 'r', 0, 9, 8, 7}));

    const auto parsed = parse_nak_section(s);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const NakRecord& want = i == 0 ? palette : picture;
        const NakRecord& got = (*parsed)[i];
        EXPECT_EQ(got.kind, want.kind) << i;
        EXPECT_EQ(got.type, want.type) << i;
        EXPECT_EQ(got.first, want.first) << i;
        EXPECT_EQ(got.header, want.header) << i;
        EXPECT_EQ(got.fixed, want.fixed) << i;
        EXPECT_EQ(got.data, want.data) << i;
    }
}

}  // namespace
