// The WinG driver: the DIB-section driver's design through the platform's
// second window path, which may be missing; then the driver cannot start
// and says nothing, so that Autodetect moves on.
#include "platform/platform.h"
#include "video/window_driver.h"

namespace {

WindowDriverState wing;

int wing_start(uint8_t* previous_buffer, DriverStopFn previous_stop) {
    if (video.driver_state == DRIVER_SHOWING) video.current.end_display();
    if (!platform->second_path_available()) return 0;
    return window_driver_start(wing, WING_DRIVER, MODE_WING, previous_buffer, previous_stop,
                               "内部エラーです（at WinGCreateBitmap）");
}

int wing_stop() {
    return window_driver_stop(wing);
}

int wing_present() {
    return window_driver_present(wing);
}

int wing_repaint() {
    return video.current.present();
}

int wing_realize_palette() {
    return 1;
}

int wing_reserved_op() {
    return 0;
}

int wing_acquire() {
    return window_driver_acquire_system_palette(wing);
}

int wing_release() {
    return window_driver_release_system_palette(wing);
}

}  // namespace

const VideoDriver WING_DRIVER = {
    wing_start,
    window_driver_begin_display,
    window_driver_end_display,
    wing_stop,
    wing_present,
    wing_repaint,
    wing_realize_palette,
    wing_reserved_op,
    window_driver_allows_event,
    window_driver_fit_window,
    wing_acquire,
    wing_release,
};
