// Paint, focus, keys, mouse, names from outside, menu commands and close:
// while a script runs the current driver decides which of them are handled
// in the ordinary way.
#include "shell/window_procedure.h"

#include "config/settings.h"
#include "interpreter/interpreter.h"
#include "interpreter/package_load.h"
#include "picture/palette.h"
#include "shell/menu_commands.h"
#include "shell/play_queue.h"
#include "shell/shell.h"
#include "shell/titles.h"
#include "video/video.h"

namespace {

constexpr int VK_R = 0x52;

bool running() {
    return !interpreter.stopped;
}

bool allows(int event) {
    return video.current.allows_event(event, running()) != 0;
}

// The ordinary handling of a system key: Alt+F4 closes the window.
void default_system_key(const Message& m) {
    if (m.kind == MessageKind::SYS_KEY_DOWN && m.code == VK_F4 && platform->key_down(VK_MENU))
        send_close();
}

void system_key(const Message& m) {
    if (running()) {
        if (allows(EVENT_SYSTEM_KEY)) default_system_key(m);
        return;
    }
    if (m.kind == MessageKind::SYS_KEY_DOWN && m.code == VK_R && loader.package_ready) {
        run_command(CMD_TO_HED);  // Alt+R
        return;
    }
    default_system_key(m);
}

// Reactivation while a full-screen script runs (the window drivers never
// ask for it): the script stops and the window comes back where it was.
void reactivate() {
    stop_script(STOP_WINDOW);
    platform->pump_messages();
    platform->window_place(settings.XPOS, settings.YPOS, TITLE_CLIENT_WIDTH, TITLE_CLIENT_HEIGHT);
    platform->window_show(WindowShow::RESTORED);
    platform->pump_messages();
}

}  // namespace

void send_close() {
    shell.close_requested = true;
}

void paint_window(bool erase) {
    if (!running()) {
        // No background erase while stopped: the title covers the area.
        show_title();
        return;
    }
    if (erase) platform->fill_client(0, 0, 1 << 16, 1 << 16, Rgb{0, 0, 0});
    if (!allows(EVENT_PAINT)) return;
    video.current.repaint();
    platform->show_frame(FrameKind::PAINT);
}

void window_procedure(const Message& m) {
    // Once the window is to close it is as good as destroyed: what a message
    // pump inside an operation still takes from the queue no longer reaches it.
    if (shell.close_requested) return;
    switch (m.kind) {
        case MessageKind::PAINT:
            paint_window(m.code != 0);
            break;
        case MessageKind::SET_FOCUS:
            if (running()) video.current.acquire_system_palette();
            break;
        case MessageKind::KILL_FOCUS:
            if (palettes.system_palette_taken) video.current.release_system_palette();
            break;
        case MessageKind::SYS_KEY_DOWN:
        case MessageKind::SYS_KEY_UP:
            system_key(m);
            break;
        case MessageKind::ACTIVATE:
            if (allows(EVENT_ACTIVATE)) reactivate();
            break;
        case MessageKind::KEY_DOWN:
            if (m.code == VK_ESCAPE && running()) stop_script(STOP_END);
            break;
        case MessageKind::RBUTTON_DOWN:
            if (running()) stop_script(STOP_END);
            break;
        case MessageKind::POSTED:
            if (m.code == END_SCRIPT_MESSAGE && running()) stop_script(STOP_END);
            break;
        case MessageKind::INSTANCE_NAME:
        case MessageKind::DROP_FILES:
            receive_package_names(m.names);
            break;
        case MessageKind::COMMAND:
            run_command(static_cast<int>(m.code));
            break;
        case MessageKind::CLOSE:
            send_close();
            break;
        case MessageKind::TIMER:
            if (m.timer_callback) m.timer_callback();
            break;
        default:
            break;
    }
    if (interpreter.stop_request.fatal || interpreter.stop_request.handover) act_on_stop();
}
