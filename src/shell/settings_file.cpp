/*
 * Moves the settings between the shared `settings` object and one section of an INI file, and
 * mirrors them as menu check marks. Reading and writing both ask `settings_path` first, so they
 * meet in the same file as long as what is readable does not change in between. A write loads the
 * existing text, replaces the known keys in it and saves the whole. Start-up reads before the
 * second switch pass, so that switches override the file.
 */
#include "shell/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "shell/ini_file.h"
#include "shell/shell.h"

namespace {

std::string program_dir() {
    return shell.program_dir.empty() ? platform->program_dir() : shell.program_dir;
}

// An empty directory gives the bare name, which then resolves against the current directory.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool readable(const std::string& path) {
    struct stat st;
    // Only a regular file counts: on some systems `fopen` for reading also succeeds on a
    // directory.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Makes the directory and its missing parents (mode 0700 for the per-user
// settings directory).
bool make_dirs(const std::string& dir) {
    if (dir.empty()) return false;
    // Each prefix that ends before a '/' is made in turn, then the whole: "/a/b" makes "/a", then
    // "/a/b". Starting at 1 keeps the root from giving an empty prefix.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        const std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Any number but 0 becomes 1, so 5 in the file reads as 1.
int flag(const IniFile& ini, const char* key, int fallback) {
    return ini_get_int(ini, SETTINGS_SECTION, key, fallback) != 0 ? 1 : 0;
}

int integer(const IniFile& ini, const char* key, int fallback) {
    return ini_get_int(ini, SETTINGS_SECTION, key, fallback);
}

std::string button_key(int i) {
    return "button" + std::to_string(i);
}

void fill(IniFile& ini, const Settings& v) {
    auto put = [&ini](const std::string& key, int value) {
        ini_set(ini, SETTINGS_SECTION, key, std::to_string(value));
    };
    put("SAVEINI", v.SAVEINI);
    put("DEBUG", v.DEBUG);
    put("FLIP", v.FLIP);
    put("USEPCM", v.USEPCM);
    put("MSGBOX", v.MSGBOX);
    put("LOOP", v.LOOP);
    put("HALFSIZE", v.HALFSIZE);
    put("VSYNCWAIT", v.VSYNCWAIT);
    // Stored relative to the first driver command, so CMD_DIB (202) is written as 2;
    // `read_settings` adds the 200 back.
    put("GTYPE", v.GTYPE - CMD_AUTODETECT);
    put("SYSPALUSE", v.SYSPALUSE);
    put("MENUTYPE", v.MENUTYPE);
    put("DINPUTAD", v.DINPUTAD);
    for (int i = 0; i < 6; ++i) ini_set(ini, SETTINGS_SECTION, button_key(i), v.button[i]);
    put("XPOS", v.XPOS);
    put("YPOS", v.YPOS);
}

// Writes the settings into the text of the file at `from`, keeping what else
// it holds, and saves that as `to`.
bool save_into(const std::string& from, const std::string& to, const Settings& values) {
    IniFile ini;
    std::string error;
    // Saving after a failed load would replace the file with the settings alone and lose whatever
    // else it held.
    if (ini_load(from, ini, error) == IniLoad::failed) return false;
    fill(ini, values);
    return ini_save(to, ini, error);
}

}  // namespace

std::string settings_path(const std::string& name) {
    const std::string own = join(program_dir(), name);
    if (readable(own)) return own;
    const std::string user_dir = platform->user_settings_dir();
    if (!user_dir.empty()) {
        const std::string user = join(user_dir, name);
        if (readable(user)) return user;
    }
    return own;
}

void read_settings(const std::string& name) {
    IniFile ini;
    std::string error;
    ini_load(settings_path(name), ini, error);  // an unreadable file reads as empty
    Settings& s = settings;
    // The sense is inverted: `shell_finish` writes the file only when this is 0, so without the
    // key nothing is saved at the end.
    s.SAVEINI = flag(ini, "SAVEINI", 1);
    s.DEBUG = flag(ini, "DEBUG", 0);
    s.FLIP = flag(ini, "FLIP", 0);
    s.USEPCM = flag(ini, "USEPCM", 1);
    s.MSGBOX = flag(ini, "MSGBOX", 0);
    s.LOOP = flag(ini, "LOOP", 0);
    s.HALFSIZE = flag(ini, "HALFSIZE", 0);
    s.DINPUTAD = flag(ini, "DINPUTAD", 0);
    for (int i = 0; i < 6; ++i)
        s.button[i] =
            ini_get_string(ini, SETTINGS_SECTION, button_key(i), DEFAULT_BUTTON_TEXTS[i], 3);
    s.XPOS = integer(ini, "XPOS", 0);
    s.YPOS = integer(ini, "YPOS", 0);
    s.VSYNCWAIT = integer(ini, "VSYNCWAIT", 1);
    // A position that would put the window off the screen starts at 0.
    int width = 0, height = 0;
    platform->screen_size(&width, &height);
    // At least 64 pixels must remain to the right: on a screen 1024 wide 960 stays and 961 becomes
    // 0.
    if (s.XPOS < 0 || s.XPOS > width - 64) s.XPOS = 0;
    if (s.YPOS < 0 || s.YPOS > height - 64) s.YPOS = 0;
    s.GTYPE = integer(ini, "GTYPE", 0) + CMD_AUTODETECT;
    s.SYSPALUSE = integer(ini, "SYSPALUSE", 0);
    s.MENUTYPE = integer(ini, "MENUTYPE", 0);
}

bool write_settings(const std::string& name, const Settings& values, bool from_window) {
    Settings v = values;
    if (from_window) {
        const WindowPlacement p = platform->window_placement();
        // `v` is a copy even when the caller passed `settings` itself, so the position goes into
        // both. The window must still exist here, which is why `shell_finish` writes before
        // destroying it.
        settings.XPOS = v.XPOS = p.x;
        settings.YPOS = v.YPOS = p.y;
    }
    const std::string path = settings_path(name);
    if (save_into(path, path, v)) return true;
    // An installed program's directory is not the user's to write: the
    // per-user settings directory stands in for it, with the same text.
    const std::string user_dir = platform->user_settings_dir();
    const std::string user = join(user_dir, name);
    // If `path` already was the per-user file, a second try would only repeat the failure. The
    // directory is made last, when it is really needed.
    if (user_dir.empty() || user == path || !make_dirs(user_dir)) return false;
    return save_into(path, user, v);
}

void sync_menu_checks() {
    const Settings& s = settings;
    platform->menu_check(CMD_DEBUG, s.DEBUG != 0);
    platform->menu_check(CMD_PAGE_FLIP, s.FLIP != 0);
    // The menu item is worded the other way round, so it is checked when PCM is off.
    platform->menu_check(CMD_NOT_USE_PCM, s.USEPCM != 1);
    platform->menu_check(CMD_NO_MESSAGE_BOX, s.MSGBOX != 0);
    platform->menu_check(CMD_FORCED_LOOP, s.LOOP != 0);
    platform->menu_check(CMD_SMALL_SIZE, s.HALFSIZE != 0);
    platform->menu_check(CMD_USE_JOYSTICK, s.DINPUTAD != 0);
    platform->menu_check(CMD_USE_SYSTEM_PAL, s.SYSPALUSE != 0);
    // The title commands follow each other in MENUTYPE order: 0 checks 221, 1 checks 222, 2 checks
    // 223.
    platform->menu_check(CMD_TITLE_AUTO + s.MENUTYPE, true);
}
