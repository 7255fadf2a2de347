// The DIB-section driver: the frame buffer in the window at full or half
// size, through plain indexed blits.
#include "platform/platform.h"
#include "video/window_driver.h"

namespace {

// The one state object that the functions below hand to the shared window driver code, which does
// the real work.
WindowDriverState dib;

int dib_start(uint8_t* previous_buffer, DriverStopFn previous_stop) {
    if (video.driver_state == DRIVER_SHOWING) video.current.end_display();
    return window_driver_start(dib, DIB_DRIVER, MODE_DIB, previous_buffer, previous_stop,
                               "内部エラーです（at CreateDIBSection）");
}

int dib_stop() {
    return window_driver_stop(dib);
}

int dib_present() {
    return window_driver_present(dib);
}

// Goes through the current table instead of calling dib_present directly, so a repaint runs
// whichever driver is current.
int dib_repaint() {
    return video.current.present();
}

int dib_realize_palette() {
    return 1;
}

int dib_reserved_op() {
    return 0;
}

int dib_acquire() {
    return window_driver_acquire_system_palette(dib);
}

int dib_release() {
    return window_driver_release_system_palette(dib);
}

}  // namespace

// The entries are positional and must follow the field order of VideoDriver. The window_driver
// entries that stand here directly take no state argument, so they need no wrapper.
const VideoDriver DIB_DRIVER = {
    dib_start,
    window_driver_begin_display,
    window_driver_end_display,
    dib_stop,
    dib_present,
    dib_repaint,
    dib_realize_palette,
    dib_reserved_op,
    window_driver_allows_event,
    window_driver_fit_window,
    dib_acquire,
    dib_release,
};
