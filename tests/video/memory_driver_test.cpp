// Driver selection and the memory-only driver's state handling.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "picture/frame_buffer.h"
#include "platform/headless/headless.h"
#include "support/engine_fixture.h"
#include "video/video.h"

namespace {

// Exercises the memory-only driver on the headless platform through the globals it shares with the
// engine, mainly video and frame_buffer. Every test begins after an engine reset and video_init,
// which leaves the memory table current but no buffer; video_select or the table's own start then
// supplies one. From there the tests follow the state through DRIVER_READY and DRIVER_SHOWING and
// back to DRIVER_NONE on stop or shutdown, checking the buffer's contents along the way.
class MemoryDriver : public ::testing::Test {
protected:
    void SetUp() override {
        reset_headless_engine();
        video_init();
    }
    void TearDown() override { video_shutdown(); }
};

// Compares function pointers instead of the table's address, so a copy of MEMORY_DRIVER also
// counts as a match.
bool is_memory_table(const VideoDriver& d) {
    return d.start == MEMORY_DRIVER.start && d.stop == MEMORY_DRIVER.stop &&
           d.present == MEMORY_DRIVER.present && d.begin_display == MEMORY_DRIVER.begin_display;
}

TEST_F(MemoryDriver, InitMakesTheMemoryTableCurrentWithoutABuffer) {
    EXPECT_TRUE(is_memory_table(video.current));
    EXPECT_EQ(video.current_mode, MODE_MEMORY);
    EXPECT_EQ(video.driver_state, DRIVER_NONE);
    EXPECT_EQ(frame_buffer, nullptr);
    // Before a start, begin and end only move the state.
    EXPECT_EQ(video.current.begin_display(), 1);
    EXPECT_EQ(video.driver_state, DRIVER_SHOWING);
    EXPECT_EQ(video.current.end_display(), 1);
    // Ending the display leads to DRIVER_READY even from a driver that was never started, so that
    // state alone does not prove a buffer exists.
    EXPECT_EQ(video.driver_state, DRIVER_READY);
    EXPECT_EQ(frame_buffer, nullptr);
}

TEST_F(MemoryDriver, SelectingMemoryGivesAZeroFrameBuffer) {
    ASSERT_EQ(video_select(MODE_MEMORY), 1);
    ASSERT_NE(frame_buffer, nullptr);
    EXPECT_EQ(frame_buffer_bytes, static_cast<uint32_t>(FB_BYTES));
    EXPECT_EQ(std::count(frame_buffer, frame_buffer + FB_BYTES, 0), FB_BYTES);
    EXPECT_EQ(video.driver_state, DRIVER_READY);
    EXPECT_EQ(video.current_mode, MODE_MEMORY);
    EXPECT_TRUE(headless.messages.empty());
}

TEST_F(MemoryDriver, SelectingTheCurrentModeKeepsTheDisplay) {
    ASSERT_EQ(video_select(MODE_MEMORY), 1);
    uint8_t* buffer = frame_buffer;
    // The marker exposes a buffer that was cleared or rebuilt at the same address, which the
    // pointer comparison alone would miss.
    frame_buffer[5] = 3;
    video.current.begin_display();
    EXPECT_EQ(video_select(MODE_MEMORY), 1);
    EXPECT_EQ(video.driver_state, DRIVER_SHOWING);
    EXPECT_EQ(frame_buffer, buffer);
    EXPECT_EQ(frame_buffer[5], 3);
}

TEST_F(MemoryDriver, ModesWithoutADriverChangeNothing) {
    ASSERT_EQ(video_select(MODE_MEMORY), 1);
    video.current.begin_display();
    uint8_t* buffer = frame_buffer;
    struct Case {
        int mode;
        const char* message;
    };
    // The plain numbers are unknown modes, refused with a message that quotes the number; the
    // named modes are refused silently, marked here by a null message.
    const Case cases[] = {
        {0, "未知のモード～!! (0)"}, {4, "未知のモード～!! (4)"}, {-2, "未知のモード～!! (-2)"},
        {MODE_DIRECTDRAW, nullptr},  {MODE_WING, nullptr},        {MODE_DIB, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Messages accumulate across cases, so without this the expected count of 1 would fail
        // from the second case on.
        headless.messages.clear();
        EXPECT_EQ(video_select(c.mode), 0);
        EXPECT_EQ(video.current_mode, MODE_MEMORY);
        EXPECT_EQ(video.driver_state, DRIVER_SHOWING);
        EXPECT_EQ(frame_buffer, buffer);
        if (c.message) {
            ASSERT_EQ(headless.messages.size(), 1u);
            EXPECT_EQ(headless.messages[0].caption, "TAVRO");
            EXPECT_EQ(headless.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(headless.messages.empty());
        }
    }
}

// A stand-in for another driver's stop.
int stops_called = 0;
int fake_stop() {
    ++stops_called;
    return 1;
}

TEST_F(MemoryDriver, StartCopiesThePreviousBufferBeforeItsStop) {
    std::vector<uint8_t> previous(FB_BYTES);
    // The factor 7 is odd, so the bytes run through all 256 values before repeating; index 37
    // gives 259, stored as 3.
    for (int i = 0; i < FB_BYTES; ++i) previous[i] = static_cast<uint8_t>(i * 7);
    stops_called = 0;
    // Calling start directly bypasses video_select, so the state of a previous driver that is
    // still showing is set by hand.
    video.driver_state = DRIVER_SHOWING;
    ASSERT_EQ(MEMORY_DRIVER.start(previous.data(), fake_stop), 1);
    EXPECT_EQ(stops_called, 1);
    // The vector keeps ownership of its memory, so the driver has to copy into a buffer of its
    // own.
    ASSERT_NE(frame_buffer, previous.data());
    EXPECT_TRUE(std::equal(previous.begin(), previous.end(), frame_buffer));
    EXPECT_EQ(video.driver_state, DRIVER_READY);
    EXPECT_TRUE(is_memory_table(video.current));
}

TEST_F(MemoryDriver, StopEndsTheDisplayAndReleasesOnce) {
    ASSERT_EQ(video_select(MODE_MEMORY), 1);
    video.current.begin_display();
    EXPECT_EQ(video.current.stop(), 1);
    EXPECT_EQ(video.driver_state, DRIVER_NONE);
    EXPECT_EQ(frame_buffer, nullptr);
    // A second stop finds no buffer to release and must still report success.
    EXPECT_EQ(video.current.stop(), 1);
    EXPECT_EQ(video.driver_state, DRIVER_NONE);
    // A new start after the stop gives a fresh zero buffer.
    ASSERT_EQ(video_select(MODE_MEMORY), 1);
    EXPECT_EQ(std::count(frame_buffer, frame_buffer + FB_BYTES, 0), FB_BYTES);
}

TEST_F(MemoryDriver, OtherSlotsDoNothingAndAllowEverything) {
    ASSERT_EQ(video_select(MODE_MEMORY), 1);
    // A nonzero byte reveals any slot that clears the buffer.
    frame_buffer[0] = 1;
    const VideoDriver& d = video.current;
    for (auto op : {d.present, d.repaint, d.realize_palette, d.reserved_op, d.fit_window,
                    d.acquire_system_palette, d.release_system_palette}) {
        EXPECT_EQ(op(), 1);
    }
    for (int event : {EVENT_PAINT, EVENT_OPEN_FILES, EVENT_PALETTE_QUERY, EVENT_SYSTEM_KEY,
                      EVENT_ACTIVATE, EVENT_DEACTIVATE}) {
        EXPECT_EQ(d.allows_event(event, false), 1);
        EXPECT_EQ(d.allows_event(event, true), 1);
    }
    EXPECT_EQ(video.driver_state, DRIVER_READY);
    EXPECT_EQ(frame_buffer[0], 1);
}

TEST_F(MemoryDriver, ShutdownStopsTheCurrentDriver) {
    ASSERT_EQ(video_select(MODE_MEMORY), 1);
    video.current.begin_display();
    video_shutdown();
    EXPECT_EQ(video.driver_state, DRIVER_NONE);
    EXPECT_EQ(frame_buffer, nullptr);
    // Repeating the shutdown must be harmless, and TearDown calls it once more after this.
    video_shutdown();
    EXPECT_EQ(video.driver_state, DRIVER_NONE);
}

}  // namespace
