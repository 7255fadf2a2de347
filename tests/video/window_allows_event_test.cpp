// Which window events each driver lets the window procedure handle in its
// ordinary way, while stopped and while a script runs.
#include <gtest/gtest.h>

#include "video/video.h"

namespace {

struct AllowsCase {
    int event;
    int full_screen_stopped, full_screen_running;
    int window;  // the DIB and WinG drivers, either way
};

class AllowsEvent : public ::testing::TestWithParam<AllowsCase> {};

TEST_P(AllowsEvent, AnswersAsTheDriverTableSays) {
    const AllowsCase& c = GetParam();
    EXPECT_EQ(DIRECTDRAW_DRIVER.allows_event(c.event, false), c.full_screen_stopped);
    EXPECT_EQ(DIRECTDRAW_DRIVER.allows_event(c.event, true), c.full_screen_running);
    for (bool running : {false, true}) {
        EXPECT_EQ(DIB_DRIVER.allows_event(c.event, running), c.window) << running;
        EXPECT_EQ(WING_DRIVER.allows_event(c.event, running), c.window) << running;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, AllowsEvent,
    ::testing::Values(AllowsCase{EVENT_PAINT, 1, 0, 1}, AllowsCase{2, 0, 1, 1},
                      AllowsCase{EVENT_OPEN_FILES, 1, 0, 1},
                      AllowsCase{EVENT_PALETTE_QUERY, 1, 0, 1},
                      AllowsCase{EVENT_SYSTEM_KEY, 1, 0, 1}, AllowsCase{EVENT_ACTIVATE, 0, 1, 0},
                      AllowsCase{EVENT_DEACTIVATE, 1, 0, 1}, AllowsCase{0, 1, 1, 1},
                      AllowsCase{8, 1, 1, 1}, AllowsCase{-1, 1, 1, 1}),
    [](const auto& info) {
        const int e = info.param.event;
        return std::string("code_") + (e < 0 ? "minus_" + std::to_string(-e) : std::to_string(e));
    });

}  // namespace
