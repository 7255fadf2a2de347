/*
 * Opens packages, named directly or taken from the shell's queue, and moves on to the next when a
 * script hands over. From open_and_start, 1 means "not now" and keeps a queued name in place,
 * while 0 means the name is done with, started or failed to load. Names that arrive during a
 * script are queued and, if the driver allows it, the script is stopped so that act_on_stop can
 * open the head.
 */
#include "shell/play_queue.h"

#include "config/settings.h"
#include "input/joystick.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "interpreter/package_load.h"
#include "shell/shell.h"
#include "shell/window_procedure.h"
#include "sound/sound.h"
#include "video/video.h"

namespace {

void start_joystick() {
    if (settings.DINPUTAD != 1) return;
    uint32_t& flags = joystick.input_flags;
    // Each flag is set only on success, so a failed step is tried again at the next open and a
    // finished one is not repeated.
    if (!(flags & INPUT_LIBRARY_LOADED) && load_dinput()) flags |= INPUT_LIBRARY_LOADED;
    if ((flags & INPUT_LIBRARY_LOADED) && !(flags & INPUT_JOYSTICK_ACQUIRED) && open_joystick())
        flags |= INPUT_JOYSTICK_ACQUIRED;
}

// Opens the head of the queue and takes it off unless the answer was "not now".
void open_queue_head() {
    if (shell.PendingPackages.empty()) return;
    const std::string name = shell.PendingPackages.front();
    // The queue is tested again because it may have changed during the open.
    if (open_and_start(name) != 1 && !shell.PendingPackages.empty())
        shell.PendingPackages.pop_front();
}

}  // namespace

int open_and_start(const std::string& name_in) {
    if (shell.open_busy) return 1;
    shell.open_busy = 1;
    const std::string name = name_in;  // the caller's string may be rewritten while loading
    map_joystick_buttons();
    if (load_package(name, LOAD_OPEN) != 0) {
        interpreter.stopped = true;
        shell.open_busy = 0;
        return 0;
    }
    if (video.current.begin_display() != 1) {
        shell.open_busy = 0;
        return 1;
    }
    sound_open();
    start_joystick();
    expressions.key_latch.fill(0);
    expressions.joystick_active = 0;
    interpreter.stopped = false;
    shell.current_file = name;
    shell.open_busy = 0;
    return 0;
}

void act_on_stop() {
    const StopRequest request = interpreter.stop_request;
    // Cleared before acting, so that a request raised while the next package opens is not wiped.
    interpreter.stop_request = StopRequest{};
    if (request.fatal) shell.close_when_done = 0;
    if (!request.handover) return;
    if (!shell.PendingPackages.empty()) {
        open_queue_head();
        if (interpreter.stopped && loader.queue_handover) stop_running_package();
    } else {
        if (loader.queue_handover) stop_running_package();
        if (shell.close_when_done) send_close();
    }
    loader.queue_handover = 0;
}

void receive_package_names(const std::vector<std::string>& names) {
    for (const std::string& name : names) shell.PendingPackages.push_back(name);
    const bool running = !interpreter.stopped;
    if (!video.current.allows_event(EVENT_OPEN_FILES, running)) return;
    if (running)
        stop_script(STOP_END);  // the hand-over opens the head of the queue
    else
        open_queue_head();
}
