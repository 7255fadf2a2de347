// The window drivers and the full-screen driver on the headless platform:
// their states, the window's size and cursor, clearing and flipping, the
// raw debug view, the event answers, and driver switches.
#include <gtest/gtest.h>

#include <cstring>

#include "config/settings.h"
#include "picture/frame_buffer.h"
#include "picture/palette.h"
#include "support/engine_fixture.h"
#include "video/fullscreen_copy.h"

namespace {

// Runs the two window drivers and the full-screen driver against the headless platform's recorded
// window, surfaces, cursor and messages. A test selects a mode, begins the display, presents and
// ends it, checking what the steps leave behind. Selecting another mode carries the frame buffer
// and colours over, and several tests return to memory mode between cases. Window pixels are RGB
// bytes while full-screen pixels are palette indices, so the two are read differently. The
// full-screen copy routines are tested apart from the drivers, on a plain buffer with guard bytes.
class Drivers : public ::testing::Test {
protected:
    void SetUp() override {
        reset_headless_engine();
        video_init();
        video_install_driver(MODE_DIRECTDRAW, &DIRECTDRAW_DRIVER);
        video_install_driver(MODE_WING, &WING_DRIVER);
        video_install_driver(MODE_DIB, &DIB_DRIVER);
        WindowSpec spec;
        spec.client_width = TITLE_CLIENT_WIDTH;
        spec.client_height = TITLE_CLIENT_HEIGHT;
        ASSERT_EQ(platform->window_create(spec), 1);
        // Cleared so that a paint request seen later comes from the driver and not from creating
        // the window.
        headless.window.paint_pending = false;
    }
    void TearDown() override { video_shutdown(); }

    static const uint8_t* client_pixel(int x, int y) {
        // Three bytes a pixel, red first, in rows as wide as the client area is at this moment.
        // The window changes size during the tests, so a fixed width would read the wrong pixel.
        return headless.window.client.data() + (size_t(y) * headless.window.client_width + x) * 3;
    }
    static uint8_t surface_pixel(int x, int y) {
        // One palette index a pixel, taken from the surface now on show; after a flip the same
        // call reads the other surface.
        return headless.screen.surfaces[headless.screen.visible][size_t(y) * 640 + x];
    }
};

TEST_F(Drivers, WindowDriversSizeTheWindowForTheScriptAndGiveTheTitleSizeBack) {
    struct Case {
        int mode;
        int half;
        int width, height;  // client area while showing
    };
    // The WinG cases cannot be selected without the second path.
    headless.second_path = true;
    for (const Case& c : {Case{MODE_DIB, 0, 640, 480}, Case{MODE_DIB, 1, 320, 240},
                          Case{MODE_WING, 0, 640, 480}, Case{MODE_WING, 1, 320, 240}}) {
        SCOPED_TRACE(c.mode * 10 + c.half);
        settings.HALFSIZE = c.half;
        ASSERT_EQ(video_select(c.mode), 1);
        EXPECT_EQ(video.driver_state, DRIVER_READY);
        ASSERT_EQ(video.current.begin_display(), 1);
        EXPECT_EQ(video.driver_state, DRIVER_SHOWING);
        EXPECT_EQ(headless.window.client_width, c.width);
        EXPECT_EQ(headless.window.client_height, c.height);
        EXPECT_TRUE(headless.window.paint_pending && headless.window.erase_pending);
        // Both flags are cleared so that the paint request checked below can only come from
        // end_display.
        headless.window.paint_pending = headless.window.erase_pending = false;
        ASSERT_EQ(video.current.end_display(), 1);
        EXPECT_EQ(headless.window.client_width, TITLE_CLIENT_WIDTH);
        EXPECT_EQ(headless.window.client_height, TITLE_CLIENT_HEIGHT);
        EXPECT_TRUE(headless.window.paint_pending);
        EXPECT_EQ(video.driver_state, DRIVER_READY);
        video_select(MODE_MEMORY);
    }
}

TEST_F(Drivers, ClosingLeavesTheWindowSizeAlone) {
    ASSERT_EQ(video_select(MODE_DIB), 1);
    video.current.begin_display();
    // With closing set, ending the display does not resize the window: the width stays at the
    // script's 640 instead of going back to the title size.
    video.closing = 1;
    video.current.end_display();
    EXPECT_EQ(headless.window.client_width, 640);
}

TEST_F(Drivers, WinGNeedsTheSecondPathAndFailsSilently) {
    ASSERT_EQ(video_select(MODE_DIB), 1);
    // The marked pixel shows that a failed switch leaves the current buffer alone and that a
    // successful one brings it along.
    frame_buffer[5] = 9;
    EXPECT_EQ(video_select(MODE_WING), 0);
    EXPECT_EQ(video.current_mode, MODE_DIB);
    EXPECT_EQ(frame_buffer[5], 9);
    EXPECT_TRUE(headless.messages.empty());
    headless.second_path = true;
    EXPECT_EQ(video_select(MODE_WING), 1);
    EXPECT_EQ(frame_buffer[5], 9);  // the pixels come along
}

TEST_F(Drivers, AMissingFullScreenFailsSilentlyAndAFailedEnterSaysWhy) {
    headless.screen.available = false;
    EXPECT_EQ(video_select(MODE_DIRECTDRAW), 0);
    EXPECT_TRUE(headless.messages.empty());
    headless.screen.available = true;
    ASSERT_EQ(video_select(MODE_DIRECTDRAW), 1);
    // Selecting has already succeeded, so the failure appears only in begin_display, which leaves
    // the driver ready. The code set here comes back in the message as lower-case hexadecimal.
    headless.screen.fail_enter = 0x887600AB;
    // Both the recorded state and the platform's cursor start as waiting, so that both must be
    // seen to change to the arrow.
    video.cursor_state = CURSOR_WAIT;
    platform->set_cursor(CursorShape::WAIT);
    EXPECT_EQ(video.current.begin_display(), 0);
    EXPECT_EQ(video.driver_state, DRIVER_READY);
    ASSERT_EQ(headless.messages.size(), 1u);
    EXPECT_EQ(headless.messages[0].caption, "ERROR");
    EXPECT_EQ(headless.messages[0].text, "Direct Draw Init Failed (887600ab)\n");
    EXPECT_EQ(headless.cursor, CursorShape::ARROW);
    EXPECT_EQ(video.cursor_state, CURSOR_ARROW);
    EXPECT_FALSE(headless.screen.active);
}

TEST_F(Drivers, FullScreenHidesTheCursorRecordsThePositionAndWaitsForVerticalBlanks) {
    // The setting is the number of blanks to wait for, with negatives taken as zero: -2 and 0 give
    // 0, and 3 gives 3.
    for (int wait : {-2, 0, 3}) {
        SCOPED_TRACE(wait);
        settings.VSYNCWAIT = wait;
        headless.screen.vertical_blanks = 0;
        // The window is placed before the display begins, since that is when its position is
        // copied to XPOS and YPOS.
        platform->window_place(100, 60, 320, 240);
        ASSERT_EQ(video_select(MODE_DIRECTDRAW), 1);
        video.cursor_state = CURSOR_WAIT;
        ASSERT_EQ(video.current.begin_display(), 1);
        EXPECT_EQ(headless.screen.vertical_blanks, uint64_t(wait < 0 ? 0 : wait));
        EXPECT_EQ(settings.XPOS, 100);
        EXPECT_EQ(settings.YPOS, 60);
        EXPECT_EQ(headless.cursor, CursorShape::HIDDEN);
        EXPECT_EQ(video.cursor_state, CURSOR_HIDDEN);
        EXPECT_EQ(platform->window_placement().show, ShowState::FULLSCREEN);
        settings.XPOS = 30;  // leaving puts the window where XPOS, YPOS say
        video.current.end_display();
        const WindowPlacement p = platform->window_placement();
        EXPECT_EQ(p.show, ShowState::NORMAL);
        EXPECT_EQ(p.x, 30);
        EXPECT_EQ(p.client_width, TITLE_CLIENT_WIDTH);
        EXPECT_EQ(headless.cursor, CursorShape::ARROW);
        video_select(MODE_MEMORY);
    }
}

TEST_F(Drivers, FlippingClearsBothBuffersOnTwoPresents) {
    ASSERT_EQ(video_select(MODE_DIRECTDRAW), 1);
    ASSERT_EQ(video.current.begin_display(), 1);
    video.views = ViewTable{};  // nothing drawn: only the clears show
    for (std::vector<uint8_t>& s : headless.screen.surfaces) std::fill(s.begin(), s.end(), 7);
    settings.FLIP = 1;
    // With flipping, each present clears only the hidden surface and then shows it. The request
    // counts the surfaces left to clear: from 2 to 1 after the first present, and to 0 once the
    // second has cleared the other.
    video.clear_request = 2;
    video.current.present();
    EXPECT_EQ(video.clear_request, 1);
    EXPECT_EQ(surface_pixel(10, 10), 0);  // the cleared back buffer is shown now
    video.current.present();
    EXPECT_EQ(video.clear_request, 0);
    EXPECT_EQ(surface_pixel(10, 10), 0);
    EXPECT_EQ(headless.screen.surfaces[1 - headless.screen.visible][10], 0);

    settings.FLIP = 0;
    for (std::vector<uint8_t>& s : headless.screen.surfaces) std::fill(s.begin(), s.end(), 7);
    video.clear_request = 2;
    const int visible = headless.screen.visible;
    // Without flipping, one present clears the visible surface and uses up the whole request, from
    // 2 to 0.
    video.current.present();
    EXPECT_EQ(video.clear_request, 0);
    EXPECT_EQ(headless.screen.visible, visible);  // no flip
    EXPECT_EQ(surface_pixel(10, 10), 0);
}

TEST_F(Drivers, DebugModeShowsTheRawBufferFromPageUpOrPageDown) {
    for (int mode : {MODE_DIB, MODE_DIRECTDRAW}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(video_select(mode), 1);
        // Each pixel holds its row number. The byte wraps after 255, but the rows tested, 120 and
        // 0, lie below that.
        for (int i = 0; i < FB_BYTES; ++i) frame_buffer[i] = static_cast<uint8_t>(i / 640);
        // Red equals the index, so the window's red byte can be compared with a row number just
        // like the index on a full-screen surface.
        for (int i = 0; i < 256; ++i) palettes.base[i] = Rgb{uint8_t(i), 0, 0};
        palettes.palette_changed = 1;
        ASSERT_EQ(video.current.begin_display(), 1);
        settings.DEBUG = 1;
        video.views[8] = View{0, 0, 640, 480, 0, 0};
        video.clear_request = 2;
        // Page Down has to come first: the view starts at row 0, so a Page Up tried first would
        // pass even if the key did nothing.
        for (const auto& [key, row] : {std::pair{VK_NEXT, 120}, std::pair{VK_PRIOR, 0}}) {
            headless.held[key] = true;
            video.current.present();
            headless.held[key] = false;
            EXPECT_EQ(video.views[8].src_y, row);
            const int shown = mode == MODE_DIB ? client_pixel(0, 0)[0] : surface_pixel(0, 0);
            EXPECT_EQ(shown, row) << "the first row shown is frame-buffer row " << row;
        }
        EXPECT_EQ(video.clear_request, 2);  // debug mode does not clear
        settings.DEBUG = 0;
        video_select(MODE_MEMORY);
    }
}

TEST_F(Drivers, FullScreenEventAnswersDependOnWhetherAScriptRuns) {
    ASSERT_EQ(video_select(MODE_DIRECTDRAW), 1);
    struct Case {
        int event, stopped, running;
    };
    // Each row gives the answer without a script running, then with one. A paint gets 1 only while
    // stopped, an activation only while running, and event 99 gets 1 both times.
    const Case cases[] = {{EVENT_PAINT, 1, 0},
                          {EVENT_OPEN_FILES, 1, 0},
                          {EVENT_PALETTE_QUERY, 1, 0},
                          {EVENT_SYSTEM_KEY, 1, 0},
                          {EVENT_ACTIVATE, 0, 1},
                          {EVENT_DEACTIVATE, 1, 0},
                          {2, 0, 1},
                          {99, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(video.current.allows_event(c.event, false), c.stopped) << c.event;
        EXPECT_EQ(video.current.allows_event(c.event, true), c.running) << c.event;
    }
    // The window driver is asked about the same events. Its answer does not depend on a running
    // script, and only activation gets 0.
    ASSERT_EQ(video_select(MODE_DIB), 1);
    for (const Case& c : cases)
        for (bool running : {false, true})
            EXPECT_EQ(video.current.allows_event(c.event, running),
                      c.event == EVENT_ACTIVATE ? 0 : 1);
}

TEST_F(Drivers, SwitchingKeepsPixelsAndShownColours) {
    headless.second_path = true;
    ASSERT_EQ(video_select(MODE_DIB), 1);
    frame_buffer[0] = 3;
    palettes.base[3] = Rgb{10, 20, 30};
    palettes.palette_changed = 1;
    video.current.begin_display();
    video.views = ViewTable{};
    // A view of one pixel puts frame-buffer pixel 0, which holds index 3, in the top left corner,
    // where the colour is read below.
    video.views[0] = View{0, 0, 1, 1, 0, 0};
    video.screen_mode = 3;
    video.current.present();  // the colours reach the DIB's table
    // Starting from DIB, the order makes the pixels and colours survive a switch from window to
    // window, from window to full screen and from full screen back to a window.
    for (int mode : {MODE_WING, MODE_DIRECTDRAW, MODE_DIB}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(video_select(mode), 1);
        EXPECT_EQ(frame_buffer[0], 3);
        EXPECT_EQ(palettes.shared[3].r, 10);
        EXPECT_EQ(palettes.shared[3].b, 30);
        ASSERT_EQ(video.current.begin_display(), 1);
        video.current.present();
        // A full-screen pixel has to be looked up in the screen's palette, while the window
        // already holds colours. Either way c points at red, so c[2] is blue.
        const uint8_t* c = mode == MODE_DIRECTDRAW ? &headless.screen.palette[surface_pixel(0, 0)].r
                                                   : client_pixel(0, 0);
        EXPECT_EQ(c[0], 10);
        EXPECT_EQ(c[2], 30);
    }
    EXPECT_EQ(video.current.stop(), 1);
    EXPECT_EQ(video.current.stop(), 1);  // a second stop does nothing
    EXPECT_EQ(frame_buffer, nullptr);
}

TEST_F(Drivers, APresentThatDrawsNoViewStillLoadsThePaletteClearsAndFlips) {
    for (int mode : {MODE_DIRECTDRAW, MODE_DIB}) {
        for (int32_t screen_mode : {4, -1, 0}) {
            SCOPED_TRACE(mode * 100 + screen_mode);
            ASSERT_EQ(video_select(mode), 1);
            ASSERT_EQ(video.current.begin_display(), 1);
            // Buffer, window and surfaces get different fillings, so a wrong pixel tells its
            // cause. On a surface, 9 would mean that a view was drawn and 5 that the clear was
            // missed; in the window, red would be 200 or 255.
            std::memset(frame_buffer, 9, FB_BYTES);
            std::fill(headless.window.client.begin(), headless.window.client.end(), 0xFF);
            for (std::vector<uint8_t>& surface : headless.screen.surfaces)
                std::fill(surface.begin(), surface.end(), 5);
            video.views = ViewTable{};
            if (screen_mode == 0) video.views[0] = View{0, 0, 0, 200, 0, 0};  // width 0: not shown
            video.screen_mode = screen_mode;
            // Entry 0 is not black, so the 0 found in the window shows a clear to real black; a
            // clear to palette colour 0 would give red 1.
            palettes.base[0] = Rgb{1, 2, 3};
            palettes.base[9] = Rgb{200, 100, 50};
            palettes.palette_changed = 1;
            video.clear_request = 2;
            settings.FLIP = 1;
            const int visible = headless.screen.visible;
            video.current.present();
            EXPECT_EQ(palettes.palette_changed, 0u);
            if (mode == MODE_DIRECTDRAW) {
                EXPECT_EQ(headless.screen.visible, 1 - visible);  // flipped
                EXPECT_EQ(headless.screen.palette[9].r, 200);    // loaded
                EXPECT_EQ(surface_pixel(100, 100), 0);           // cleared, nothing drawn
                // After the flip one surface is still to be cleared, whereas the window has used
                // up the request in one present.
                EXPECT_EQ(video.clear_request, 1);
            } else {
                EXPECT_EQ(client_pixel(100, 100)[0], 0);  // cleared to black, nothing drawn
                EXPECT_EQ(video.clear_request, 0);
            }
            settings.FLIP = 0;
            video_select(MODE_MEMORY);
        }
    }
}

TEST(FullScreenCopy, StaysOnTheScreenAndInsideTheFrameBuffer) {
    // A view past every edge, and sources before and after the buffer: the
    // guard bytes around the surface never change.
    std::vector<uint8_t> fb(FB_BYTES, 5);
    const int pitch = 640;
    // The screen sits between two bands of 4096 guard bytes, so a write shortly before or after it
    // lands in memory that the test can inspect.
    std::vector<uint8_t> surface(size_t(pitch) * 480 + 2 * 4096, 0xEE);
    uint8_t* screen = surface.data() + 4096;
    struct Case {
        int64_t dx, dy, sx, sy, w, h;
    };
    // Undoubled, the first view asks for x -100 to 699 and y -50 to 549, past all four edges, and
    // the second starts inside but runs off the right and bottom. The last has its destination at
    // the ends of the 32-bit range, where adding the width to x in 32 bits would overflow.
    const Case cases[] = {{-100, -50, 0, 0, 800, 600}, {630, 470, 0, 0, 100, 100},
                          {0, 0, -700, -2, 100, 10},   {0, 0, 600, 598, 100, 10},
                          {3, 0, 0, 0, 1, 1},          {INT32_MAX, INT32_MIN, 0, 0, 2, 2}};
    for (const Case& c : cases) {
        for (bool doubled : {false, true}) {
            std::fill(surface.begin(), surface.end(), 0xEE);
            if (doubled)
                copy_view_doubled(screen, pitch, c.dx, c.dy, fb.data(), FB_BYTES, c.sx, c.sy, c.w,
                                  c.h);
            else
                copy_view(screen, pitch, c.dx, c.dy, fb.data(), FB_BYTES, c.sx, c.sy, c.w, c.h);
            // The source holds only 5s, so a stray copy stands out against 0xEE. One index walks
            // both bands, one from the front and the other from the back.
            for (size_t i = 0; i < 4096; ++i) {
                ASSERT_EQ(surface[i], 0xEE) << "before the screen, case " << c.dx;
                ASSERT_EQ(surface[surface.size() - 1 - i], 0xEE) << "after the screen";
            }
        }
    }
    // A destination x of 3 is shown from screen x 0; a view of width 2
    // doubled is 4 pixels wide.
    std::fill(surface.begin(), surface.end(), 0);
    copy_view(screen, pitch, 3, 0, fb.data(), FB_BYTES, 0, 0, 1, 1);
    EXPECT_EQ(screen[0], 5);
    EXPECT_EQ(screen[3], 0);
    std::fill(surface.begin(), surface.end(), 0);
    // Doubling works on both axes: the single source row fills rows 0 and 1, and its two pixels
    // fill x 0 to 3, so x 4 keeps its 0.
    copy_view_doubled(screen, pitch, 0, 0, fb.data(), FB_BYTES, 0, 0, 2, 1);
    EXPECT_EQ(screen[3], 5);
    EXPECT_EQ(screen[pitch + 3], 5);
    EXPECT_EQ(screen[4], 0);
}

}  // namespace
