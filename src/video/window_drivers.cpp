// The DIB-section driver (mode 3) and the WinG driver (mode 2): one design,
// each with its own state. WinG draws through the platform's second window
// path, which may be missing; then it cannot start and says nothing, so that
// Autodetect moves on.
#include "platform/platform.h"
#include "video/window_driver.h"

namespace {

template <int MODE>
struct WindowDriver {
    static inline WindowDriverState state;

    static int start(uint8_t* previous_buffer, DriverStopFn previous_stop) {
        if (video.driver_state == DRIVER_SHOWING) video.current.end_display();
        if (MODE == MODE_WING && !platform->second_path_available()) return 0;
        return window_driver_start(state, MODE == MODE_DIB ? DIB_DRIVER : WING_DRIVER, MODE,
                                   previous_buffer, previous_stop,
                                   MODE == MODE_DIB ? "内部エラーです（at CreateDIBSection）"
                                                    : "内部エラーです（at WinGCreateBitmap）");
    }
    static int stop() { return window_driver_stop(state); }
    static int present() { return window_driver_present(state); }
    static int repaint() { return video.current.present(); }
    // A true-colour screen has no palette to realise.
    static int realize_palette() { return 1; }
    static int reserved_op() { return 0; }

    static constexpr VideoDriver table() {
        return {start,
                window_driver_begin_display,
                window_driver_end_display,
                stop,
                present,
                repaint,
                realize_palette,
                reserved_op,
                window_driver_allows_event,
                window_driver_fit_window,
                window_driver_acquire_system_palette,
                window_driver_release_system_palette};
    }
};

}  // namespace

const VideoDriver DIB_DRIVER = WindowDriver<MODE_DIB>::table();
const VideoDriver WING_DRIVER = WindowDriver<MODE_WING>::table();
