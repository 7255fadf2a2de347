// Start-up and the end of the window: the switch passes, the single-instance
// check, the settings, the window with its devices, then at the end the
// devices released and the settings written.
#include "shell/shell.h"

#include <filesystem>

#include "config/settings.h"
#include "interpreter/interpreter.h"
#include "package/loader.h"
#include "platform/platform.h"
#include "resources/menu.h"
#include "shell/devices.h"
#include "shell/play_queue.h"
#include "shell/settings_file.h"
#include "shell/switches.h"
#include "shell/titles.h"
#include "shell/window_procedure.h"
#include "video/video.h"

ShellState shell;

namespace {

constexpr int EXIT_CANNOT_START = 1;

// A name as the user gave it, made absolute so that a player started from
// another directory opens the same file.
std::string absolute(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(name, ec);
    return ec ? name : path.string();
}

// Another player runs: its names go to it, and this one ends. Returns
// whether it does.
bool hand_over_to_running_player(const std::vector<std::string>& args) {
    if (shell.instance_check == 0 || !platform->player_running()) return false;
    if (shell.instance_check == 2 || args.size() <= 1) return true;
    for (size_t i = 1; i < args.size(); ++i) {
        if (is_switch(args[i])) continue;
        if (!platform->player_running()) break;
        platform->send_to_player(absolute(args[i]));
    }
    return true;
}

// WM_CREATE: no script runs until a package has been opened.
bool create_window() {
    WindowSpec spec;
    spec.title = PLAYER_TITLE;
    spec.x = settings.XPOS;
    spec.y = settings.YPOS;
    spec.client_width = TITLE_CLIENT_WIDTH;
    spec.client_height = TITLE_CLIENT_HEIGHT;
    spec.menu = &first_menu();
    spec.procedure = window_procedure;
    if (!platform->window_create(spec)) return false;
    shell.window_exists = true;
    interpreter.stopped = true;
    return true;
}

}  // namespace

void shell_reset() {
    shell = ShellState{};
    titles = TitleState{};
}

int shell_start(const std::vector<std::string>& args, const ShellOptions& options) {
    shell.program_dir = options.program_dir;
    shell.max_steps = options.max_steps;
    video_init();
    install_video_drivers();
    first_switch_pass(args);
    if (hand_over_to_running_player(args)) return 0;
    if (!shell.skip_read_settings) read_settings(SETTINGS_FILE);
    take_file_names_and_options(args, second_switch_pass(args));

    if (!create_window()) return EXIT_CANNOT_START;
    if (start_devices(options.seed) != 1) {
        // The window closes itself during its creation.
        shell_finish();
        return EXIT_CANNOT_START;
    }
    platform->window_show(WindowShow::NORMAL);
    paint_window(true);
    sync_menu_checks();
    if (shell.start_with_file)
        open_and_start(shell.current_file);  // a start file that cannot start now is dropped
    else
        show_title();
    return -1;
}

int shell_finish() {
    if (!shell.window_exists) return 0;
    video.closing = 1;
    if (!interpreter.stopped) stop_script(STOP_WINDOW);
    release_devices();
    video_shutdown();
    if (settings.SAVEINI == 0) write_settings(SETTINGS_FILE, settings, true);
    platform->window_destroy();
    shell.window_exists = false;
    return 0;
}
