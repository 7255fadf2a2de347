/*
 * Gathers values held by the player's global objects into one JSON object, a snapshot of the
 * moment of the call. player_state first builds the lists (views, palette, pending packages, menu
 * checks), then one literal that joins them with the plain values; settings_json and the two name
 * functions supply nested parts. File names, the option text and the button texts are converted to
 * UTF-8 on the way in.
 */
#include "apps/tavro/state_report.h"

#include "config/input_options.h"
#include "config/settings.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "package/loader.h"
#include "package/package_paths.h"
#include "picture/frame_buffer.h"
#include "picture/palette.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_report.h"
#include "platform/headless/sha256.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "text/cp932.h"
#include "video/video.h"

namespace {

using nlohmann::json;

json settings_json() {
    const Settings& s = settings;
    // GTYPE goes out as an offset from CMD_AUTODETECT, so that value itself is reported as 0.
    json out = {
        {"SAVEINI", s.SAVEINI},     {"DEBUG", s.DEBUG},       {"FLIP", s.FLIP},
        {"USEPCM", s.USEPCM},       {"MSGBOX", s.MSGBOX},     {"LOOP", s.LOOP},
        {"HALFSIZE", s.HALFSIZE},   {"DINPUTAD", s.DINPUTAD}, {"VSYNCWAIT", s.VSYNCWAIT},
        {"XPOS", s.XPOS},           {"YPOS", s.YPOS},         {"GTYPE", s.GTYPE - CMD_AUTODETECT},
        {"SYSPALUSE", s.SYSPALUSE}, {"MENUTYPE", s.MENUTYPE},
    };
    // The texts become separate keys, button0 to button5. They leave CP932 here because the JSON
    // library expects UTF-8 and by default throws when it dumps other bytes.
    for (int i = 0; i < 6; ++i) out["button" + std::to_string(i)] = cp932_to_utf8(s.button[i]);
    return out;
}

// A state without a case of its own comes out as "normal".
const char* show_name(ShowState show) {
    switch (show) {
        case ShowState::MINIMISED:
            return "minimised";
        case ShowState::FULLSCREEN:
            return "fullscreen";
        default:
            return "normal";
    }
}

const char* cursor_name(CursorShape shape) {
    switch (shape) {
        case CursorShape::WAIT:
            return "wait";
        case CursorShape::HIDDEN:
            return "hidden";
        default:
            return "arrow";
    }
}

}  // namespace

json player_state() {
    json views = json::array();
    // Each view is a bare array, so a reader goes by position and the order of the six numbers
    // must stay.
    for (const View& v : video.views)
        views.push_back({v.src_x, v.src_y, v.width, v.height, v.dst_x, v.dst_y});
    json palette = json::array();
    for (const Rgb& c : headless.screen_palette) palette.push_back({c.r, c.g, c.b});
    json pending = json::array();
    for (const std::string& name : shell.PendingPackages) pending.push_back(path_to_utf8(name));
    json checks = json::array();
    for (int id : headless.window.checked) checks.push_back(id);  // a set: ascending
    // The platform is asked only while a window exists; otherwise a value-initialised placement is
    // used, so "window" keeps the same keys.
    const WindowPlacement w =
        headless.window.exists ? platform->window_placement() : WindowPlacement{};
    // Without a frame buffer, frame_sha256 is the hash of empty input. The library sorts object
    // keys, so the order of this list does not reach the output.
    return {
        {"variables", expressions.variables},
        {"load_mode", loader.load_mode},
        {"package_name", path_to_utf8(loader.package_name)},
        {"stopped", interpreter.stopped},
        {"window_title", headless.window_title},
        {"messages", recorded_messages_json()},
        {"frame_sha256",
         frame_buffer ? sha256_hex(frame_buffer, FB_BYTES) : sha256_hex(nullptr, 0)},
        {"screen_palette", palette},
        {"views", views},
        {"screen_mode", video.screen_mode},
        {"clear_request", video.clear_request},
        {"sounds", recorded_sounds_json()},
        {"pending", pending},
        {"settings", settings_json()},
        {"menu_checks", checks},
        {"video_mode", video.current_mode},
        {"driver_state", video.driver_state},
        {"window",
         {{"x", w.x},
          {"y", w.y},
          {"client_width", w.client_width},
          {"client_height", w.client_height},
          {"show", show_name(w.show)}}},
        {"option_text", path_to_utf8(shell.option_text)},
        {"system_palette_taken", palettes.system_palette_taken},
        {"close_when_done", shell.close_when_done},
        {"cursor", cursor_name(headless.cursor)},
        {"current_file", path_to_utf8(shell.current_file)},
        {"package_ready", loader.package_ready},
        {"clock_ms", headless.clock_ms},
        {"steps", shell.steps},
        {"waits", headless.waits},
        {"frames", headless.frame_count},
        {"presents", video.presents},
    };
}
