// The main loop: every waiting message first, then interpreter steps in a
// short batch; no spinning while nothing runs or a waiting command repeats.
#include "interpreter/interpreter.h"
#include "platform/platform.h"
#include "shell/play_queue.h"
#include "shell/shell.h"
#include "shell/window_procedure.h"
#include "video/video.h"

namespace {

// A batch ends at the first step that waits, presents or stops, when a
// message comes in, when the clock moves on, or after this many steps.
constexpr int BATCH_STEPS = 1000;

bool stop_pending() {
    return interpreter.stop_request.fatal || interpreter.stop_request.handover;
}

void run_batch() {
    const uint32_t presents = video.presents;
    const uint32_t started = platform->tick_count();
    for (int n = 0; n < BATCH_STEPS; ++n) {
        if (shell.steps >= shell.max_steps) {
            send_close();  // a script that never waits would hold the run for ever
            return;
        }
        interpreter_step();
        ++shell.steps;
        if (stop_pending()) act_on_stop();
        if (interpreter.stopped || interpreter.repeat_instruction || shell.close_requested ||
            video.presents != presents || platform->message_waiting() ||
            platform->tick_count() != started)
            return;
    }
}

}  // namespace

void shell_run() {
    while (shell.window_exists && !shell.close_requested) {
        Message m;
        while (!shell.close_requested && platform->take_message(&m)) window_procedure(m);
        if (shell.close_requested) break;
        if (interpreter.stopped) {
            // Nothing runs: sleep until a message comes. On a scripted
            // platform whose script is used up nothing can come any more.
            if (!platform->input_possible() && shell.PendingPackages.empty()) {
                send_close();
                break;
            }
            platform->wait_message(WAIT_NO_LIMIT);
            continue;
        }
        run_batch();
        // A waiting command goes on at the platform's next moment.
        if (interpreter.repeat_instruction) platform->wait_message(1);
    }
}
