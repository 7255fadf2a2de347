/*
 * Runs one player session without a window and turns its outcome into an exit code. The shared
 * headless and engine state is reset first, then filled from the options, and only then does the
 * shell start and run. Unusable events or an unusable frames directory return 2 before the shell
 * starts; output that cannot be written afterwards makes the code 1.
 */
#include "apps/tavro/headless_session.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "apps/tavro/state_report.h"
#include "platform/headless/headless.h"
#include "shell/engine_reset.h"
#include "shell/shell.h"

namespace {

bool read_text(const std::string& path, std::string* text, std::string* error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Copying through rdbuf() sets no flags on in, so an empty file passes, while one that could
    // not be opened fails here.
    if (!in.good() && !in.eof()) {
        *error = "cannot be read";
        return false;
    }
    *text = s.str();
    return true;
}

bool prepare_frames_dir(const std::string& dir, std::string* error) {
    // mkdir reports EEXIST for a plain file as well as for a directory, so the stat below has to
    // tell them apart. Only the last level of the path is created.
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        *error = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "not a directory";
        return false;
    }
    return true;
}

bool write_state(const std::string& path, const nlohmann::json& state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << state.dump(2) << '\n';
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in good().
    out.close();
    return out.good();
}

}  // namespace

int run_headless(const OwnOptions& o, const std::vector<std::string>& args) {
    platform_use(&HEADLESS_PLATFORM);
    headless_reset();
    engine_reset();
    headless.echo_messages = true;
    headless.print_sent = true;
    headless.joystick_present = true;
    headless.second_path = o.second_path;
    headless.running_player = o.running_player;
    headless.deadline_ms = o.max_ms;
    headless.capture_sound = !o.wav_file.empty();
    std::string error;
    if (!o.events_file.empty()) {
        std::string text;
        if (!read_text(o.events_file, &text, &error) || !headless_load_events(text, &error)) {
            std::fprintf(stderr, "tavro: --events %s: %s\n", o.events_file.c_str(), error.c_str());
            return 2;
        }
    }
    if (!o.frames_dir.empty()) {
        if (!prepare_frames_dir(o.frames_dir, &error)) {
            std::fprintf(stderr, "tavro: --frames %s: %s\n", o.frames_dir.c_str(), error.c_str());
            return 2;
        }
        headless.frames_dir = o.frames_dir;
    }

    ShellOptions shell_options;
    shell_options.program_dir = o.program_dir;
    shell_options.seed = o.seed.value_or(0);
    shell_options.max_steps = o.max_steps;
    int code = shell_start(args, shell_options);
    nlohmann::json state;
    // A negative code means the start did not end the program and the shell still has to run; zero
    // or above is already the exit code.
    if (code < 0) {
        shell_run();
        state = player_state();  // before the window's end stops the script
        code = shell_finish();
    } else {
        state = player_state();
    }
    if (!o.state_file.empty() && !write_state(o.state_file, state)) {
        std::fprintf(stderr, "tavro: cannot write the state to %s\n", o.state_file.c_str());
        // Replaces the shell's own code; the remaining outputs are still tried.
        code = 1;
    }
    if (!o.wav_file.empty() && !headless_write_wav(o.wav_file, headless.clock_ms)) {
        std::fprintf(stderr, "tavro: cannot write the sound to %s\n", o.wav_file.c_str());
        code = 1;
    }
    for (const std::string& path : headless.frame_errors) {
        std::fprintf(stderr, "tavro: cannot write the frame %s\n", path.c_str());
        code = 1;
    }
    return code;
}
