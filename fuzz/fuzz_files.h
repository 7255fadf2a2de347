// Files for the fuzz targets that go through the file system: a work
// directory of the target's own (in memory where /dev/shm is writable) and
// whole files written into it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// "/dev/shm/NAME_PID/" (or under /tmp), made on the first call.
inline std::string fuzz_work_dir(const char* name) {
    static std::string dir = [name] {
        std::string d = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        d += "/" + std::string(name) + "_" + std::to_string(getpid()) + "/";
        std::string cmd = "mkdir -p " + d;
        if (std::system(cmd.c_str()) != 0) std::abort();
        return d;
    }();
    return dir;
}

inline void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}
