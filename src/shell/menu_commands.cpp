/*
 * Carries out the main window's commands by id, keeping settings, check marks and the script in
 * step. interpreter.stopped tells whether a script runs, and several commands act on the display
 * only if it does. The script's clock is the platform's tick count less timer_base, so starting,
 * pausing and continuing work by setting that base or saving the difference in the shell.
 */
#include "shell/menu_commands.h"

#include "config/input_options.h"
#include "config/settings.h"
#include "interpreter/interpreter.h"
#include "interpreter/package_load.h"
#include "picture/palette.h"
#include "platform/platform.h"
#include "shell/dialogs.h"
#include "shell/play_queue.h"
#include "shell/shell.h"
#include "shell/titles.h"
#include "shell/window_procedure.h"
#include "sound/sound.h"
#include "video/video.h"

namespace {

bool running() {
    return !interpreter.stopped;
}

// Flips a flag setting and sets the item's check mark to match.
void toggle(int& setting, int id) {
    // Any non-zero setting counts as on and goes to 0.
    setting = setting ? 0 : 1;
    platform->menu_check(id, setting != 0);
}

void open_file() {
    if (running()) return;
    std::string chosen;
    if (!choose_package_file(&chosen)) return;
    shell.current_file = chosen;
    // An answer of 1 means that another open was under way or the display did not begin, so the
    // name is queued for later. A package that failed to load answers 0 and is not queued.
    if (open_and_start(chosen) == 1) shell.PendingPackages.push_back(chosen);
}

// Leaves the script stopped at code position 0. The caller must set timer_base and clear stopped
// to make it run.
void restart_from_the_top() {
    interpreter.stopped = true;
    interpreter.code_pointer = 0;
    reset_run_state();
    interpreter.repeat_instruction = false;
}

void to_hed() {
    if (!loader.package_ready) return;
    if (running()) {
        restart_from_the_top();
        interpreter.timer.timer_base = platform->tick_count();
        interpreter.stopped = false;
        return;
    }
    // From a stop, sound and display are opened again first; if the display does not begin, the
    // script stays stopped at the top.
    restart_from_the_top();
    sound_open();
    if (video.current.begin_display() == 1) {
        interpreter.timer.timer_base = platform->tick_count();
        interpreter.stopped = false;
    }
}

void pause() {
    // Taken only while running, so a second pause does not overwrite the first one's time. With
    // the base at 1000 and the clock at 5000, 4000 is kept.
    if (running()) shell.paused_elapsed = platform->tick_count() - interpreter.timer.timer_base;
    platform->window_place(settings.XPOS, settings.YPOS, TITLE_CLIENT_WIDTH, TITLE_CLIENT_HEIGHT);
    platform->window_show(WindowShow::NORMAL);
    interpreter.stopped = true;
}

// The script clock goes on from where the pause left it.
void continue_script() {
    if (!loader.package_ready) return;
    if (running()) {
        interpreter.timer.timer_base = platform->tick_count();
        return;
    }
    // Moves the base forward by the length of the pause: with 4000 kept and the clock at 9000 the
    // base becomes 5000, and the difference is 4000 again.
    interpreter.timer.timer_base = platform->tick_count() - shell.paused_elapsed;
    interpreter.stopped = false;
    sound_open();
    if (video.current.begin_display() == 1) video.current.realize_palette();
}

// After a mode choice a running script needs the display again.
void redisplay() {
    // The order matters: begin_display is not called at all when no script runs.
    if (!running() || video.current.begin_display() == 1) return;
    platform->message_box("デバイスの初期化に失敗～／致命的エラー", "TAVRO", MB_ICON_INFORMATION);
    interpreter.stopped = true;
}

void record_mode_choice(int id) {
    // The old mark must go before GTYPE changes, since GTYPE is what tells which item carries it.
    platform->menu_check(settings.GTYPE, false);
    settings.GTYPE = id;
    platform->menu_check(id, true);
}

void choose_mode(int id) {
    if (id == CMD_AUTODETECT) {
        // The first mode that starts ends the search. GTYPE then records Autodetect itself, not
        // the mode found.
        for (int mode : {MODE_DIRECTDRAW, MODE_WING, MODE_DIB})
            if (video_select(mode) == 1) break;
        record_mode_choice(id);
    } else {
        const int mode = id == CMD_DIRECTDRAW ? MODE_DIRECTDRAW
                         : id == CMD_DIB      ? MODE_DIB
                                              : MODE_WING;
        // A mode that does not start leaves the earlier choice and its mark in place.
        if (video_select(mode) == 1) record_mode_choice(id);
    }
    redisplay();
}

void use_system_palette() {
    if (settings.SYSPALUSE == 0) {
        settings.SYSPALUSE = 1;
        platform->menu_check(CMD_USE_SYSTEM_PAL, true);
        if (running()) video.current.acquire_system_palette();
    } else {
        settings.SYSPALUSE = 0;
        // Release depends on whether the palette is held, not on a running script, because the
        // script may have stopped since it was taken.
        if (palettes.system_palette_taken) video.current.release_system_palette();
        platform->menu_check(CMD_USE_SYSTEM_PAL, false);
    }
}

void choose_title(int id) {
    // MENUTYPE is the distance from CMD_TITLE_AUTO, so Auto is 0 and adding the base gives back
    // the item's id.
    platform->menu_check(CMD_TITLE_AUTO + settings.MENUTYPE, false);
    settings.MENUTYPE = id - CMD_TITLE_AUTO;
    platform->menu_check(CMD_TITLE_AUTO + settings.MENUTYPE, true);
    // A running script has the window, so the new title is drawn at once only when stopped.
    if (!running()) show_title();
}

}  // namespace

void run_command(int id) {
    switch (id) {
        case CMD_OPEN_FILE:
            open_file();
            break;
        case CMD_INPUT_OPTION:
            run_option_dialog();
            break;
        case CMD_RESET_OPTIONS:
            clear_input_options();
            break;
        case CMD_DEBUG:
            toggle(settings.DEBUG, id);
            break;
        case CMD_PAGE_FLIP:
            toggle(settings.FLIP, id);
            break;
        case CMD_NOT_USE_PCM:
            // The item is checked while sound is off.
            settings.USEPCM = settings.USEPCM == 1 ? 0 : 1;
            platform->menu_check(id, settings.USEPCM == 0);
            break;
        case CMD_NO_MESSAGE_BOX:
            toggle(settings.MSGBOX, id);
            break;
        case CMD_FORCED_LOOP:
            toggle(settings.LOOP, id);
            break;
        case CMD_SMALL_SIZE:
            toggle(settings.HALFSIZE, id);
            if (running()) video.current.fit_window();
            break;
        case CMD_USE_JOYSTICK:
            toggle(settings.DINPUTAD, id);
            break;
        case CMD_TO_HED:
            to_hed();
            break;
        case CMD_PAUSE:
            pause();
            break;
        case CMD_CONTINUE:
            continue_script();
            break;
        case CMD_ABOUT:
            show_about_box();
            break;
        case CMD_QUIT:
            send_close();
            break;
        case CMD_AUTODETECT:
        case CMD_DIRECTDRAW:
        case CMD_DIB:
        case CMD_WING:
            choose_mode(id);
            break;
        case CMD_USE_SYSTEM_PAL:
            use_system_palette();
            break;
        case CMD_TITLE_AUTO:
        case CMD_TITLE_1:
        case CMD_TITLE_2:
            choose_title(id);
            break;
        default:
            break;
    }
}
