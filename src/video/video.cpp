// The current driver table, mode selection and shutdown.
#include "video/video.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

VideoState video;

namespace {

// The constant table of each mode that has a driver; null for none.
const VideoDriver* driver_of_mode(int mode) {
    // Tested first because MODE_MEMORY is -1 and could not index the drivers array.
    if (mode == MODE_MEMORY) return &MEMORY_DRIVER;
    if (mode >= MODE_DIRECTDRAW && mode <= MODE_DIB) return video.drivers[mode];
    return nullptr;
}

bool known_mode(int mode) {
    return mode == MODE_MEMORY || mode == MODE_DIRECTDRAW || mode == MODE_WING || mode == MODE_DIB;
}

}  // namespace

// Only names the memory driver as current; no frame buffer exists until a video_select succeeds.
int video_init() {
    video.current = MEMORY_DRIVER;
    video.current_mode = MODE_MEMORY;
    video.driver_state = DRIVER_NONE;
    return 1;
}

int video_select(int mode) {
    // The current mode is kept as it is, once its driver holds a frame buffer.
    if (mode == video.current_mode && frame_buffer != nullptr) return 1;
    if (!known_mode(mode)) {
        char text[64];
        std::snprintf(text, sizeof text, "未知のモード～!! (%d)", mode);
        platform->message_box(text, "TAVRO", MB_OK_ONLY);
        return 0;
    }
    const VideoDriver* driver = driver_of_mode(mode);
    // A known mode with no driver installed fails without a message, unlike an unknown number such
    // as 7, which is reported above.
    if (!driver) return 0;
    if (video.driver_state == DRIVER_SHOWING) video.current.end_display();
    uint8_t* previous_buffer = nullptr;
    DriverStopFn previous_stop = nullptr;
    // With no driver active both stay null, so the new driver has nothing to copy or stop.
    if (video.driver_state != DRIVER_NONE) {
        previous_buffer = frame_buffer;
        previous_stop = video.current.stop;
    }
    return driver->start(previous_buffer, previous_stop);
}

void video_take_over(uint8_t* pixels, uint8_t* previous_buffer, DriverStopFn previous_stop) {
    // The copy must come before the stop, which may free the previous buffer.
    if (previous_buffer) std::memcpy(pixels, previous_buffer, FB_BYTES);
    if (previous_stop) previous_stop();
}

// Call this after video_take_over: the previous stop can clear frame_buffer and set the state to
// DRIVER_NONE, which would undo these assignments.
void video_make_current(const VideoDriver& table, int mode, uint8_t* pixels) {
    frame_buffer = pixels;
    frame_buffer_bytes = FB_BYTES;
    video.current = table;
    video.current_mode = mode;
    video.driver_state = DRIVER_READY;
}

void video_install_driver(int mode, const VideoDriver* driver) {
    // Modes outside 1 to 3 are ignored. Installing null makes the mode unselectable.
    if (mode >= MODE_DIRECTDRAW && mode <= MODE_DIB) video.drivers[mode] = driver;
}

void video_shutdown() {
    if (video.driver_state != DRIVER_NONE) video.current.stop();
}
