// Whole-program runs of `tavro --headless` for the window, menu, queue and
// title tests: each test gets a fresh directory with its packages, settings
// file and event script; a run gives back the exit status, the --state
// report, the frames written and the settings file as it was left.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_name.h"

namespace window_e2e {

namespace fs = std::filesystem;
using nlohmann::json;

// Scripts of known length on the virtual clock (60 ticks a second).
// One second, then variable 0 becomes 1 and the script ends.
inline const std::string ONE_SECOND = "t60:=@0,1\\";
// Variable k becomes 1 at k + 1 seconds of script time, k = 0..3; the
// script ends at four seconds. `t` waits for the clock without restarting it.
inline const std::string CLOCK_MARKS = "t60:=@0,1:t120:=@1,1:t180:=@2,1:t240:=@3,1\\";
// Tests the A key in a loop that never ends (variable 0: the key's state).
inline const std::string KEYS_FOREVER = "[:=@0,Ka:tc:t1:]\\";
// Counts seconds in variable 0, forever.
inline const std::string SECONDS_FOREVER = "[:tc:t60:+@0,1:]\\";

// The video driver a run uses, by its settings-file choice.
struct Driver {
    const char* name;
    const char* gtype;  // the settings-file line that chooses it
    const char* own;    // own options it needs
    bool full_screen;
};
inline const Driver DIB{"DIB", "GTYPE=2", "", false};
inline const Driver WING{"WinG", "GTYPE=3", "--second-path", false};
inline const Driver DIRECTDRAW{"DirectDraw", "GTYPE=1", "", true};

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top first

    std::array<uint8_t, 3> at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline RgbPicture read_rgb_png(const fs::path& path) {
    RgbPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb = std::move(pixels);
    return picture;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of `key` in the settings file text ("" when it has none).
inline std::string ini_value(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq != std::string::npos && line.substr(0, eq) == key) return line.substr(eq + 1);
    }
    return "";
}

struct PlayResult {
    int status = -1;
    json state;                       // the --state report
    std::vector<std::string> frames;  // the frame files written, in order
    std::string settings_file;        // the program directory's settings file after the run

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const json& m : state["messages"]) out.push_back(m["text"]);
        return out;
    }
    bool checked(int id) const {
        const json& c = state["menu_checks"];
        return std::find(c.begin(), c.end(), id) != c.end();
    }
    std::vector<std::string> pending() const { return state["pending"]; }
    int variable(int n) const { return state["variables"][n]; }
    int setting(const std::string& key) const { return state["settings"][key]; }
    std::string frame_kinds() const {
        std::string out;
        for (const std::string& f : frames)
            out += f.find("present") != std::string::npos ? 'R' : 'P';
        return out;
    }
};

class PlayerTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) /
              test_name(std::string("window_") + info->test_suite_name() + "_" + info->name() +
                        "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "program");
        fs::create_directories(dir / "config");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // A plain-layout package without sections whose script is `script`,
    // with `names` as its package name lines.
    void package(const std::string& name, const std::string& script,
                 const std::vector<std::string>& names = {}) const {
        std::ofstream out(dir / name, std::ios::binary);
        out << "QLORN 1.31\r\n.\r\n.\r\n";
        for (const std::string& n : names) out << n << "\r\n";
        out << ".\r\n" << script;
    }

    // The settings file in the program directory: section TAVRO1 with the
    // given "KEY=VALUE" lines.
    void settings_file(const std::vector<std::string>& lines) const {
        std::ofstream out(dir / "program" / "TAVRO.ini", std::ios::binary);
        out << "[TAVRO1]\r\n";
        for (const std::string& line : lines) out << line << "\r\n";
    }

    // Runs the player in the test's directory with `command_line` (switches,
    // packages, input options) after the own options, `events` as the event
    // script (lines separated by '\n').
    PlayResult play(const std::string& command_line, const std::string& events = "",
                    const std::string& own_options = "") const {
        std::ofstream(dir / "events.txt", std::ios::binary) << events;
        fs::remove_all(dir / "frames");
        fs::remove(dir / "state.json");
        const std::string command = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" +
                                    (dir / "config").string() + "' '" + TAVRO_BIN_DIR +
                                    "/tavro' --headless --program-dir program --state state.json " +
                                    "--events events.txt --frames frames " + own_options + " " +
                                    command_line + " >stdout.txt 2>stderr.txt";
        PlayResult r;
        const int status = std::system(command.c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.state = json::parse(read_file(dir / "state.json"), nullptr, false);
        if (fs::exists(dir / "frames")) {
            for (const auto& e : fs::directory_iterator(dir / "frames"))
                r.frames.push_back(e.path().filename().string());
            std::sort(r.frames.begin(), r.frames.end());
        }
        r.settings_file = read_file(dir / "program" / "TAVRO.ini");
        return r;
    }

    // A run with `driver`, no "Complete!" boxes, and `more` settings lines.
    PlayResult play_with(const Driver& driver, const std::string& command_line,
                         const std::string& events = "", std::vector<std::string> more = {},
                         const std::string& own_options = "") const {
        more.push_back(driver.gtype);
        more.push_back("MSGBOX=1");
        settings_file(more);
        return play(command_line, events, std::string(driver.own) + " " + own_options);
    }

    RgbPicture frame(const std::string& name) const { return read_rgb_png(dir / "frames" / name); }
};

}  // namespace window_e2e
