/*
 * Sets up video, sound and the interpreter's starting state, and takes the devices down again.
 * install_video_drivers registers a driver under each mode constant, the same constants that
 * start_devices and autodetect pass to video_select. release_devices goes by flags that record
 * what is open and clears them, so those steps are skipped on a second call.
 */
#include "shell/devices.h"

#include <ctime>

#include "compiler/word_code.h"
#include "config/settings.h"
#include "input/joystick.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "package/sections.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/titles.h"
#include "sound/sound.h"
#include "video/video.h"

namespace {

// The Autodetect order: full screen, then the two window paths.
int autodetect() {
    // Ends at the first mode that yields 1; if none does, the caller gets the result of the last
    // one tried, MODE_DIB.
    int result = 0;
    for (int mode : {MODE_DIRECTDRAW, MODE_WING, MODE_DIB}) {
        result = video_select(mode);
        if (result == 1) break;
    }
    return result;
}

}  // namespace

void install_video_drivers() {
    video_install_driver(MODE_DIRECTDRAW, &DIRECTDRAW_DRIVER);
    video_install_driver(MODE_WING, &WING_DRIVER);
    video_install_driver(MODE_DIB, &DIB_DRIVER);
}

int start_devices(std::optional<uint32_t> seed) {
    load_dsound();
    // Tests whether a seed was given, not its value, so a seed of 0 counts; the clock is used only
    // without one.
    expressions.random_state = seed ? *seed : static_cast<uint32_t>(std::time(nullptr));
    word_code.fill(0);
    interpreter.code_pointer = 0;
    // 0 means no fixed choice, which is also where an unknown GTYPE ends up.
    int mode = 0;
    switch (settings.GTYPE) {
        case CMD_DIRECTDRAW:
            mode = MODE_DIRECTDRAW;
            break;
        case CMD_DIB:
            mode = MODE_DIB;
            break;
        case CMD_WING:
            mode = MODE_WING;
            break;
        default:
            break;
    }
    if (mode != 0 && video_select(mode) == 1) {
        platform->menu_check(settings.GTYPE, true);
        return 1;
    }
    // Autodetect, also when a fixed choice failed (its driver has said why):
    // the choice is recorded as Autodetect.
    settings.GTYPE = CMD_AUTODETECT;
    platform->menu_check(CMD_AUTODETECT, true);
    return autodetect();
}

void release_devices() {
    interpreter.stopped = true;
    shell.PendingPackages.clear();
    titles.title_palette = false;
    if (sections.buffer_created) {
        // clear() alone would keep the capacity; shrink_to_fit() asks for the memory back.
        sections.buffer.clear();
        sections.buffer.shrink_to_fit();
        sections.buffer_created = false;
    }
    unload_dsound();
    // The joystick is closed before the input library is unloaded, and each step clears just its
    // own bit.
    if (joystick.input_flags & INPUT_JOYSTICK_ACQUIRED) {
        close_joystick();
        joystick.input_flags &= ~INPUT_JOYSTICK_ACQUIRED;
    }
    if (joystick.input_flags & INPUT_LIBRARY_LOADED) {
        unload_dinput();
        joystick.input_flags &= ~INPUT_LIBRARY_LOADED;
    }
}
