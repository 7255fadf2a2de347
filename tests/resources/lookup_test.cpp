// Finding the built-in resources by name, and the icon's form.
#include <gtest/gtest.h>

#include <vector>

#include "resources/art/icon.h"
#include "resources/resources.h"

namespace {

TEST(FindResource, NamesIgnoreCaseAndUnknownNamesAreEmpty) {
    const std::span<const uint8_t> t1 = find_resource("TITLEN1"), t2 = find_resource("TITLEN2"),
                                   icon = find_resource("FirstIco");
    ASSERT_FALSE(t1.empty());
    ASSERT_FALSE(t2.empty());
    ASSERT_FALSE(icon.empty());
    EXPECT_NE(t1.data(), t2.data());

    // A null data pointer means the name must not be found. Apart from case the match is exact: a
    // shorter name, a longer one or a trailing blank finds nothing.
    struct Case {
        const char* name;
        const uint8_t* data;
    };
    for (Case c :
         {Case{"titlen1", t1.data()}, Case{"TitleN2", t2.data()}, Case{"FIRSTICO", icon.data()},
          Case{"", nullptr}, Case{"TITLEN", nullptr}, Case{"TITLEN3", nullptr},
          Case{"TITLEN1 ", nullptr}, Case{"FirstIcon", nullptr}, Case{"TITLEN0", nullptr}}) {
        std::span<const uint8_t> found = find_resource(c.name);
        if (c.data) {
            // Compares addresses, not bytes: each spelling must lead to the same stored data.
            EXPECT_EQ(found.data(), c.data) << c.name;
        } else {
            EXPECT_TRUE(found.empty()) << c.name;
        }
    }
}

TEST(FindResource, IconIsTheDrawingInRgba) {
    const std::span<const uint8_t> icon = find_resource(ICON_RESOURCE);
    // Stops the test on a wrong size, because the alpha lookup below indexes the span without a
    // bounds check. The middle pixel's alpha sits at (y * ICON_SIZE + x) * 4 + 3.
    ASSERT_EQ(icon.size(), ICON_BYTES);
    EXPECT_EQ(std::vector<uint8_t>(icon.begin(), icon.end()), draw_icon());
    // A rounded tile: the corner pixel transparent (alpha is the fourth
    // byte), the middle opaque.
    auto alpha = [&](int x, int y) { return icon[(y * ICON_SIZE + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(ICON_SIZE / 2, ICON_SIZE / 2), 255);
}

}  // namespace
