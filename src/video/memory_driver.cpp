// The memory-only driver: the frame buffer in ordinary memory, nothing shown.
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "video/video.h"

namespace {

// Owns the frame buffer while this driver is active; frame_buffer only points to it.
uint8_t* held_block = nullptr;

int memory_end_display() {
    video.driver_state = DRIVER_READY;
    return 1;
}

int memory_begin_display() {
    video.driver_state = DRIVER_SHOWING;
    return 1;
}

int memory_stop() {
    if (video.driver_state == DRIVER_SHOWING) video.current.end_display();
    // A second stop ends here, before anything is freed.
    if (video.driver_state == DRIVER_NONE) return 1;
    if (held_block) {
        delete[] held_block;
        held_block = nullptr;
        frame_buffer = nullptr;
    }
    video.driver_state = DRIVER_NONE;
    return 1;
}

int memory_start(uint8_t* previous_buffer, DriverStopFn previous_stop) {
    if (video.driver_state == DRIVER_SHOWING) video.current.end_display();
    // The block is zeroed, so with no previous buffer to copy the picture starts as all zero
    // bytes. On failure the previous driver is not stopped and keeps its pixels.
    uint8_t* block = new (std::nothrow) uint8_t[FB_BYTES]();
    if (!block) {
        platform->message_box("Cannot allocate memory \n", "TAVRO",
                              MB_OK_ONLY | MB_ICON_INFORMATION);
        return 0;
    }
    // Has to run before held_block is replaced, because the previous stop may be memory_stop,
    // which frees the old block through that variable.
    video_take_over(block, previous_buffer, previous_stop);
    // A block the previous stop did not release is not needed any more.
    delete[] held_block;
    held_block = block;
    video_make_current(MEMORY_DRIVER, MODE_MEMORY, block);
    return 1;
}

// Fills the seven operations that have no work without a screen, and reports success.
int memory_nothing() {
    return 1;
}
int memory_allows_event(int, bool) {
    return 1;
}

}  // namespace

const VideoDriver MEMORY_DRIVER = {
    memory_start,        memory_begin_display, memory_end_display, memory_stop,
    memory_nothing,      memory_nothing,       memory_nothing,     memory_nothing,
    memory_allows_event, memory_nothing,       memory_nothing,     memory_nothing,
};
