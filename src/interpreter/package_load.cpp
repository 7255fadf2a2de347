/*
 * Opens a package through `read_package`, then brings cursor, title, message boxes and interpreter
 * into line with the outcome. A failed read stops the running package before its message appears;
 * a successful one sets the code pointer and marks the package ready. `loader.queue_handover`
 * links the two public functions: it suppresses the wait cursor and lets an opening load end the
 * sound and display kept from the last script.
 */
#include "interpreter/package_load.h"

#include "config/settings.h"
#include "interpreter/interpreter.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "text/cp932.h"
#include "video/video.h"

namespace {

void show_arrow() {
    platform->set_cursor(CursorShape::ARROW);
    video.cursor_state = CURSOR_ARROW;
}

// The arrow comes back when this load put the wait cursor up and nothing
// has hidden the cursor since.
void restore_cursor(bool wait_cursor) {
    if (wait_cursor && video.cursor_state == CURSOR_WAIT) show_arrow();
}

}  // namespace

int load_package(const std::string& name, int mode) {
    const bool wait_cursor = mode == LOAD_OPEN && !loader.queue_handover;
    if (wait_cursor) {
        platform->set_cursor(CursorShape::WAIT);
        video.cursor_state = CURSOR_WAIT;
    }
    if (mode == LOAD_OPEN) platform->set_window_title(PLAYER_TITLE);
    if (read_package(name, mode) != 0) {
        // The syntax-error report gives the arrow back whatever the cursor was.
        if (loader.failure.syntax_error && video.cursor_state != CURSOR_ARROW) show_arrow();
        restore_cursor(wait_cursor);
        stop_running_package();
        platform->message_box(loader.failure.text, "Error", MB_ICON_INFORMATION);
        return 1;
    }
    restore_cursor(wait_cursor);
    if (mode == LOAD_OPEN && settings.MSGBOX == 0) {
        if (loader.queue_handover) stop_running_package();
        platform->message_box("Complete!", "Infomation", MB_ICON_INFORMATION);
    }
    if (mode == LOAD_OPEN) {
        // Only an opening load resets; in the other modes variables, call stack and timer carry
        // over.
        reset_run_state();
        interpreter.timer.timer_base = platform->tick_count();
    }
    loader.package_ready = 1;
    // Modes from LOAD_RETURN up resume at the saved position, the others at the first word.
    interpreter.code_pointer = mode >= LOAD_RETURN ? loader.return_position : 0;
    if (mode == LOAD_OPEN) platform->set_window_title(cp932_to_utf8(loader.window_title));
    return 0;
}

void stop_running_package() {
    if (loader.load_mode == LOAD_OPEN && !loader.queue_handover) return;
    interpreter.stopped = true;
    sound_close();
    if (video.current.end_display) video.current.end_display();
    // Clearing the flag makes a second call during an opening load return at once.
    loader.queue_handover = 0;
}
