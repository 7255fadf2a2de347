// Ending a run (stop_script), the fatal script error and the reset of the run
// state when a program starts.
#include <cstring>

#include "input/joystick.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "interpreter/package_load.h"
#include "picture/frame_buffer.h"
#include "picture/palette.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "video/video.h"

void stop_script(int code) {
    if (joystick.input_flags & INPUT_JOYSTICK_ACQUIRED) {
        close_joystick();
        joystick.input_flags &= ~INPUT_JOYSTICK_ACQUIRED;
    }
    interpreter.stopped = true;
    if (!(code & STOP_KEEP_DEVICES)) {
        if (code == STOP_END) {
            // Sound and display stay started for the next queued package.
            pcm_stop(0xFF);
            loader.queue_handover = 1;
        } else {
            sound_close();
            video.current.end_display();
        }
    }
    switch (code & 0xFF) {
        case STOP_FATAL:
            interpreter.stop_request.fatal = true;
            break;
        case STOP_END:
            // queue_handover stays set until the hand-over is done.
            interpreter.stop_request.handover = true;
            return;
        default:
            break;
    }
    loader.queue_handover = 0;
}

void finish_stop() {
    const StopRequest request = interpreter.stop_request;
    interpreter.stop_request = StopRequest{};
    if (!request.handover) return;
    if (loader.queue_handover) stop_running_package();
    loader.queue_handover = 0;
}

void fatal_script_error(const std::string& text) {
    // Stopping comes first, so the interpreter is already marked stopped while the box waits.
    stop_script(STOP_FATAL);
    interpreter.repeat_instruction = true;
    platform->message_box(text, "致命的エラー", MB_OK_ONLY | MB_ICON_INFORMATION);
}

void reset_run_state() {
    palettes.tone = ToneState{0, 256, 0, 256};
    interpreter.repeat_instruction = false;
    video.clear_request = 2;
    interpreter.timer.timer_rate = 6000;
    sound.pcm_rate = DEFAULT_PCM_RATE;
    video.screen_mode = 0;
    video.views = ViewTable{};
    video.views[0].width = 320;
    video.views[0].height = 200;
    video.views[8].width = 640;
    video.views[8].height = 480;
    expressions.variables.fill(0);
    interpreter.call_index = 0;
    // A new program: no call has filled a return slot yet.
    interpreter.call_slot_written.fill(false);
    if (frame_buffer) {
        uint32_t bytes = frame_buffer_bytes < FB_BYTES ? frame_buffer_bytes : FB_BYTES;
        std::memset(frame_buffer, 0, bytes);
    }
}
