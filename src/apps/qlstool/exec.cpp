// qlstool exec: runs a script or a package on the headless platform with the
// memory-only driver, in virtual time, and reports the state it ends in.
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/qlstool/command.h"
#include "apps/qlstool/compile_report.h"
#include "apps/qlstool/io.h"
#include "apps/qlstool/package_report.h"
#include "apps/qlstool/script_check.h"
#include "authoring/png_io.h"
#include "config/settings.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter.h"
#include "interpreter/package_load.h"
#include "interpreter/run_steps.h"
#include "package/package_paths.h"
#include "package/sections.h"
#include "picture/frame_buffer.h"
#include "picture/palette.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_report.h"
#include "platform/headless/sha256.h"
#include "shell/engine_reset.h"
#include "shell/input_options.h"
#include "sound/sound.h"
#include "text/cp932.h"
#include "text/message_english.h"
#include "video/video.h"

namespace {

struct ExecOptions {
    bool json = false;
    int64_t seed = 0;
    int64_t max_steps = 10000000;
    // Optional so that an absent --options differs from an empty one: prepare_run parses the text
    // only when the option was given.
    std::optional<std::string> options;
    std::string hold;
    bool loop = false;
    std::string frame;
    std::string frame_png;      // the frame in the colours the screen shows
    std::string frame_png_raw;  // the frame with the base palette as it is
    std::string file;
    std::string package;
};

// "13,32,65": decimal virtual-key codes 0..255.
std::vector<int> parse_hold(const std::string& text) {
    std::vector<int> keys;
    // std::getline yields no last empty item for "13,", so without this test the trailing comma
    // would be accepted silently. An empty item in the middle, as in "13,,65", is caught below
    // because std::stoi throws on it.
    if (!text.empty() && text.back() == ',') {
        throw UsageError{"--hold ends with a comma"};
    }
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t used = 0;
        int vk = -1;
        try {
            vk = std::stoi(item, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // std::stoi stops at the first character it cannot use: for "13x" it reads 2 of 3
        // characters, so used differs from the size and the item is refused. The range matters
        // too, because prepare_run uses each code as an index into headless.held.
        if (used == 0 || used != item.size() || vk < 0 || vk > 255) {
            throw UsageError{"--hold takes virtual-key codes 0..255, got \"" + item + "\""};
        }
        keys.push_back(vk);
    }
    return keys;
}

// The state every run starts from: built-in settings, no package, the
// memory driver with a zero frame buffer.
void prepare_run(const ExecOptions& o, const std::vector<int>& held) {
    // Both resets come first, so that the settings, input options, held keys and seed applied
    // below are what the run starts with.
    headless_reset();
    engine_reset();
    settings.LOOP = o.loop ? 1 : 0;
    settings.USEPCM = 1;
    load_dsound();
    sound_open();
    video_init();
    video_select(MODE_MEMORY);
    if (o.options) parse_input_options(*o.options);
    for (int vk : held) headless.held[vk] = true;
    // The cast keeps the low 32 bits of the seed: -1 becomes 4294967295, and 4294967296 becomes 0.
    // It comes last, so none of the setup above can disturb the starting state.
    expressions.random_state = static_cast<uint32_t>(o.seed);
}

nlohmann::json palette_json(const std::array<Rgb, 256>& p) {
    nlohmann::json out = nlohmann::json::array();
    for (const Rgb& c : p) out.push_back({c.r, c.g, c.b});
    return out;
}

// With no frame buffer this is the hash of zero bytes, so the report and the summary have a hash
// to show in either case.
std::string frame_hash() {
    if (!frame_buffer) return sha256_hex(nullptr, 0);
    return sha256_hex(frame_buffer, FB_BYTES);
}

// Reads the global state as the run left it, so it must be called after run_steps and before
// anything resets the engine. Only the step count is passed in, because run_steps returns it to
// the caller.
nlohmann::json report(uint64_t steps) {
    nlohmann::json views = nlohmann::json::array();
    for (const View& v : video.views) {
        // Each view becomes six numbers: the source corner, the size, then the destination corner.
        views.push_back({v.src_x, v.src_y, v.width, v.height, v.dst_x, v.dst_y});
    }
    const ToneState& t = palettes.tone;
    return {
        {"stopped", interpreter.stopped},
        {"steps", steps},
        {"clock_ms", headless.clock_ms},
        {"code_pointer", interpreter.code_pointer},
        {"call_index", interpreter.call_index},
        {"para_value", interpreter.para_value},
        {"load_mode", loader.load_mode},
        {"variables", expressions.variables},
        {"messages", recorded_messages_json()},
        {"frame_sha256", frame_hash()},
        {"base_palette", palette_json(palettes.base)},
        {"target_palette", palette_json(palettes.target)},
        {"tone", {{"first", t.first}, {"count", t.count}, {"blend", t.blend}, {"level", t.level}}},
        {"palette_changed", palettes.palette_changed},
        {"views", views},
        {"screen_mode", video.screen_mode},
        {"clear_request", video.clear_request},
        {"presents", video.presents},
        {"sounds", recorded_sounds_json()},
    };
}

// The frame buffer as an indexed PNG of 640 x 600 with `colours`.
void write_frame_png(const std::string& path, const std::array<Rgb, 256>& colours) {
    // The caller must have checked that frame_buffer is not null, because the pixels are copied
    // from it without a test.
    IndexedImage image;
    image.width = FB_PITCH;
    image.height = FB_ROWS;
    image.colours = 256;
    // The PNG palette is flat, three bytes to a colour, so colour 5 lands in bytes 15, 16 and 17.
    for (size_t i = 0; i < colours.size(); ++i) {
        image.palette[3 * i] = colours[i].r;
        image.palette[3 * i + 1] = colours[i].g;
        image.palette[3 * i + 2] = colours[i].b;
    }
    image.pixels.assign(frame_buffer, frame_buffer + FB_BYTES);
    try {
        write_indexed_png(path, image);
    } catch (const std::exception&) {
        throw UsageError{"qlstool exec: cannot write " + path};
    }
}

// What `present` would show: the tone computed over its range from the base
// and target palettes; the entries outside the range keep the base colours.
std::array<Rgb, 256> shown_colours() {
    // The tone is computed on a copy, so the raw PNG and the base_palette of the report still get
    // the untoned colours.
    std::array<Rgb, 256> shown = palettes.base;
    compute_tone(shown);
    return shown;
}

void print_summary(uint64_t steps, const std::string& opened) {
    if (!opened.empty()) std::printf("package %s\n", opened.c_str());
    std::printf("%s after %llu steps at %u ms, code pointer %u, call index %u\n",
                interpreter.stopped ? "stopped" : "running", static_cast<unsigned long long>(steps),
                headless.clock_ms, interpreter.code_pointer, interpreter.call_index);
    std::printf("presents %u, sounds %zu, load mode %d, para %d\n", video.presents,
                headless.sounds.size(), loader.load_mode, interpreter.para_value);
    // Variables that are zero are left out to keep the summary short; the JSON report carries the
    // whole array.
    for (int i = 0; i < VARIABLE_COUNT; ++i) {
        if (expressions.variables[i]) std::printf("@%d = %d\n", i, expressions.variables[i]);
    }
    for (const RecordedMessage& m : headless.messages) {
        std::printf("message %s: %s\n", with_english(m.caption).c_str(),
                    with_english(m.text).c_str());
    }
    std::printf("frame sha256 %s\n", frame_hash().c_str());
}

// Checks the command line, reads the script file, prepares the engine, then compiles or loads,
// runs, writes the frame files and reports. A compile or load failure returns before any step is
// run or any file is written.
int exec_main(const ExecOptions& o) {
    // The two are equal when both names are empty or both are given, so this one test refuses both
    // cases.
    if (o.file.empty() == o.package.empty()) {
        throw UsageError{"give either FILE or --package PACKAGE"};
    }
    // The limit is cast to uint64_t for run_steps, where -1 would turn into 18446744073709551615
    // steps.
    if (o.max_steps < 0) throw UsageError{"--max-steps takes N >= 0"};
    std::vector<int> held = parse_hold(o.hold);
    std::optional<std::vector<uint8_t>> text;
    if (!o.file.empty()) text = read_input(o.file, SCRIPT_INPUT, true);
    // Message boxes are part of the results (the summary lists them).
    headless.echo_messages = false;
    // Has to come before the compile or the load, since it resets the engine that those two then
    // fill.
    prepare_run(o, held);
    std::string opened;  // the package file the load found
    if (text) {
        int ok = compile_source(*text);
        if (!ok) {
            const ScriptReport check = report_script(o.file, *text, ok, false, !o.json);
            return o.json ? report_failure("exec", true, check.error, compile_report(ok))
                          : EXIT_REFUSED;
        }
        // A plain script has no package load behind it, so the run is set up by hand: code starts
        // at word 0, and the timer counts from the platform's present tick rather than from an
        // older base.
        reset_run_state();
        interpreter.timer.timer_base = platform->tick_count();
        interpreter.repeat_instruction = false;
        interpreter.code_pointer = 0;
        interpreter.stopped = false;
    } else {
        if (load_package(o.package, LOAD_OPEN) != 0)
            return report_failure("exec", o.json, load_failure_text(!o.json),
                                  package_report(false));
        // Taken from the loader rather than from the option, because the file that was found can
        // differ from the name that was typed.
        opened = path_to_utf8(loader.package_name);
        interpreter.stopped = false;
    }
    // Using up the limit is not a failure: the summary then says "running" instead of "stopped",
    // and the exit code is still EXIT_DONE.
    uint64_t steps = run_steps(static_cast<uint64_t>(o.max_steps));
    if (!o.frame.empty()) {
        if (!frame_buffer) throw CommandFailure("no frame buffer to write to " + o.frame);
        write_output(o.frame, frame_buffer, FB_BYTES, "frame buffer");
    }
    // One test covers both PNG options, since write_frame_png reads the buffer unchecked. A run
    // without a frame buffer fails only when a frame file was asked for.
    if ((!o.frame_png.empty() || !o.frame_png_raw.empty()) && !frame_buffer)
        throw CommandFailure("no frame buffer to write");
    // Both PNGs hold the same pixel bytes and differ only in the palette stored with them.
    if (!o.frame_png.empty()) write_frame_png(o.frame_png, shown_colours());
    if (!o.frame_png_raw.empty()) write_frame_png(o.frame_png_raw, palettes.base);
    // The report comes after the frame files, so a write that throws leaves no success report on
    // standard output.
    if (o.json) {
        print_json(report(steps));
    } else {
        print_summary(steps, opened);
    }
    return EXIT_DONE;
}

Command exec_command(
    "exec", "Run a script or package headless and report its state", [](CLI::App& app) {
        auto o = std::make_shared<ExecOptions>();
        app.add_flag("--json", o->json, "Print the result as JSON");
        app.add_option("--seed", o->seed, "Random generator state at the start (default 0)");
        app.add_option("--max-steps", o->max_steps, "Steps to stop after (default 10000000)");
        app.add_option("--options", o->options, "Input option text");
        app.add_option("--hold", o->hold, "Virtual-key codes held down (VK,...)");
        app.add_flag("--loop", o->loop, "Turn the LOOP setting on");
        app.add_option("--frame", o->frame, "File for the 384,000 frame-buffer bytes at the end");
        app.add_option("--frame-png", o->frame_png,
                       "PNG file of the frame in the colours the screen shows");
        app.add_option("--frame-png-raw", o->frame_png_raw,
                       "PNG file of the frame with the base palette as it is");
        app.add_option("--package", o->package, "Package to load and run");
        app.add_option("FILE", o->file, "Script source (- for standard input)");
        return [o]() -> int { return exec_main(*o); };
    });

}  // namespace
