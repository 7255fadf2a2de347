// The title pictures the idle window shows, through whole runs: the frames
// written for each paint are compared with the built-in title resources
// decoded here. MENUTYPE 1 and 2 choose a picture, other values one at
// random that stays until the choice changes; the Title commands repaint
// at once while stopped and only record the choice while a script runs.
#include <set>

#include "e2e/window_harness.h"
#include "resources/resources.h"
#include "shell/titles.h"

namespace {

using namespace window_e2e;
using V = std::vector<std::string>;

// The picture a title paint must show: the resource's picture decoded
// through its palette, 320 x 240.
RgbPicture title_picture(int index) {
    static std::array<uint8_t, 640 * 240> pixels;
    std::array<Rgb, 256> colours;
    RgbPicture p;
    const std::string_view name = TITLE_RESOURCES[index];
    if (!make_title_bitmap(name, 0, name, 0, &pixels, &colours)) return p;
    p.width = 320;
    p.height = 240;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const Rgb& c = colours[pixels[y * 640 + x]];
            p.rgb.insert(p.rgb.end(), {c.r, c.g, c.b});
        }
    }
    return p;
}

// Which title a frame shows: 0 or 1, or -1 for neither.
int title_shown(const RgbPicture& frame) {
    for (int i = 0; i < 2; ++i) {
        const RgbPicture t = title_picture(i);
        if (frame.width == t.width && frame.height == t.height && frame.rgb == t.rgb) return i;
    }
    return -1;
}

class TitleScreens : public PlayerTest {
protected:
    // The title each paint frame of the run shows, in order.
    std::vector<int> titles(const PlayResult& r) const {
        std::vector<int> out;
        for (const std::string& f : r.frames) out.push_back(title_shown(frame(f)));
        return out;
    }
};

TEST_F(TitleScreens, TheTwoResourcesDecodeToDifferentPictures) {
    const RgbPicture a = title_picture(0), b = title_picture(1);
    ASSERT_EQ(a.rgb.size(), 320u * 240 * 3);
    ASSERT_EQ(b.rgb.size(), 320u * 240 * 3);
    EXPECT_NE(a.rgb, b.rgb);
}

struct ChoiceCase {
    const char* menutype;
    int title;  // -1: either, chosen at random
};

class TitleChoice : public TitleScreens, public ::testing::WithParamInterface<ChoiceCase> {};

// Without a package the window paints when it appears and shows the title
// once more: both frames show the chosen picture, with its colours last
// given to the screen.
TEST_P(TitleChoice, ShowsTheChosenPictureOnEveryPaint) {
    const ChoiceCase& c = GetParam();
    settings_file({std::string("MENUTYPE=") + c.menutype});
    const PlayResult r = play("", "100 close\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.frame_kinds(), "PP");
    const std::vector<int> shown = titles(r);
    if (c.title >= 0) {
        EXPECT_EQ(shown, (std::vector<int>{c.title, c.title}));
    } else {
        EXPECT_NE(shown[0], -1);
        EXPECT_EQ(shown[1], shown[0]);
    }
    std::array<Rgb, 256> colours;
    ASSERT_TRUE(make_title_palette(TITLE_RESOURCES[shown[0] < 0 ? 0 : shown[0]], 0, &colours));
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(r.state["screen_palette"][i],
                  nlohmann::json({colours[i].r, colours[i].g, colours[i].b}))
            << i;
    }
    EXPECT_TRUE(r.checked(221 + std::stoi(c.menutype)));
}

INSTANTIATE_TEST_SUITE_P(Values, TitleChoice,
                         ::testing::Values(ChoiceCase{"1", 0}, ChoiceCase{"2", 1},
                                           ChoiceCase{"0", -1}, ChoiceCase{"3", -1},
                                           ChoiceCase{"-1", -1}),
                         [](const auto& info) { return test_name(info.param.menutype); });

// The random choice follows the seed: the same seed, the same picture;
// some seeds give the one and some the other.
TEST_F(TitleScreens, TheRandomChoiceFollowsTheSeed) {
    std::set<int> seen;
    for (int seed = 0; seed < 8; ++seed) {
        const std::string own = "--seed " + std::to_string(seed);
        const PlayResult first = play("", "100 close\n", own);
        const PlayResult again = play("", "100 close\n", own);
        ASSERT_EQ(first.frames.size(), 2u);
        const int shown = titles(first)[0];
        EXPECT_NE(shown, -1) << seed;
        EXPECT_EQ(titles(again), titles(first)) << seed;
        seen.insert(shown);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

// The random picture stays for every repaint until the choice changes,
// also when a script has run in between; choosing Title Auto again keeps it.
TEST_F(TitleScreens, TheRandomPictureStaysUntilTheChoiceChanges) {
    package("one.qls", ONE_SECOND);
    for (int seed = 0; seed < 4; ++seed) {
        settings_file({"GTYPE=2", "MSGBOX=1"});
        const PlayResult r = play("", "100 drop one.qls\n1500 command 221\n1600 close\n",
                                  "--seed " + std::to_string(seed));
        ASSERT_EQ(r.status, 0);
        // Two title paints at the start, the script's repaint, the title
        // after its end, and the title after Title Auto.
        const std::vector<int> shown = titles(r);
        ASSERT_EQ(shown.size(), 5u) << seed;
        EXPECT_NE(shown[0], -1) << seed;
        EXPECT_EQ(shown[2], -1) << seed;  // the script's picture
        for (int i : {1, 3, 4}) EXPECT_EQ(shown[i], shown[0]) << seed << " frame " << i;
    }
}

// While stopped each Title command repaints at once with its picture and
// moves the check mark.
constexpr int ANY_TITLE = -2;

struct SwitchCase {
    const char* what;
    const char* start_menutype;
    const char* events;
    std::vector<int> after_start;  // the titles of the frames after the two at the start
    int menutype;
};

class TitleSwitch : public TitleScreens, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(TitleSwitch, RepaintsAtOnceWhileStopped) {
    const SwitchCase& c = GetParam();
    settings_file({std::string("MENUTYPE=") + c.start_menutype});
    const PlayResult r = play("", std::string(c.events) + "1000 close\n");
    ASSERT_EQ(r.status, 0);
    std::vector<int> shown = titles(r);
    ASSERT_GE(shown.size(), 2u);
    shown.erase(shown.begin(), shown.begin() + 2);
    ASSERT_EQ(shown.size(), c.after_start.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        if (c.after_start[i] == ANY_TITLE) {
            EXPECT_NE(shown[i], -1) << i;
        } else {
            EXPECT_EQ(shown[i], c.after_start[i]) << i;
        }
    }
    EXPECT_EQ(r.setting("MENUTYPE"), c.menutype);
    for (int id = 221; id <= 223; ++id) EXPECT_EQ(r.checked(id), id == 221 + c.menutype) << id;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleSwitch,
    ::testing::Values(
        SwitchCase{"1 to 2", "1", "100 command 223\n", {1}, 2},
        SwitchCase{"2 to 1", "2", "100 command 222\n", {0}, 1},
        SwitchCase{"1 to 2 to 1", "1", "100 command 223\n200 command 222\n", {1, 0}, 1},
        SwitchCase{"the same again", "2", "100 command 223\n200 command 223\n", {1, 1}, 2},
        // From a fixed choice to Auto: a random one of the two.
        SwitchCase{
            "fixed, then Auto", "1", "100 command 222\n200 command 221\n", {0, ANY_TITLE}, 0}),
    [](const auto& info) { return test_name(info.param.what); });

// While a script runs a Title command changes only the setting and its
// check mark; the picture comes with the next paint while stopped.
TEST_F(TitleScreens, WhileRunningOnlyTheChoiceChanges) {
    package("forever.qls", SECONDS_FOREVER);
    for (const Driver* d : {&DIB, &DIRECTDRAW}) {
        const PlayResult r = play_with(
            *d, "forever.qls", "500 command 223\n1000 key-down 27\n1500 close\n", {"MENUTYPE=1"});
        ASSERT_EQ(r.status, 0) << d->name;
        EXPECT_EQ(r.setting("MENUTYPE"), 2) << d->name;
        EXPECT_TRUE(r.checked(223)) << d->name;
        EXPECT_FALSE(r.checked(222)) << d->name;
        std::vector<int> shown = titles(r);
        // The title at the start, the DIB driver's repaint, then the second
        // title once Escape has given the display back.
        const std::vector<int> expected =
            d->full_screen ? std::vector<int>{0, 1} : std::vector<int>{0, -1, 1};
        EXPECT_EQ(shown, expected) << d->name;
    }
}

}  // namespace
