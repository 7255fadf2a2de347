/*
 * Finds the program's own directory through /proc and the settings directory through the
 * environment, without checking that the latter exists.
 */
#include "platform/system_dirs.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string executable_dir() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return ".";
        // readlink cuts a long path silently, so a completely filled buffer may hold only part of
        // it; the buffer is doubled and the link read again.
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            size_t slash = path.rfind('/');
            if (slash == std::string::npos) return ".";
            // For "/tavro" the slash is at 0, and the substring would be empty instead of the
            // root.
            return slash == 0 ? "/" : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string user_config_dir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is to be ignored, as the base directory rules say.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tavro";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config/tavro";
    return "";
}
