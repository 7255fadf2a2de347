// Whole package files through the loader. The first byte picks the load
// mode; the rest is the package file, up to a "@@@@" marker after which the
// bytes become the section file "s" beside it (for the plain layout).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_files.h"
#include "interpreter/interpreter.h"
#include "interpreter/package_load.h"
#include "package/sections.h"
#include "platform/headless/headless.h"
#include "shell/engine_reset.h"
#include "shell/input_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int mode = data[0] % 6;
    ++data;
    --size;
    const uint8_t* marker = static_cast<const uint8_t*>(memmem(data, size, "@@@@", 4));
    size_t package_size = marker ? static_cast<size_t>(marker - data) : size;
    std::string dir = fuzz_work_dir("fuzz_package");
    fuzz_write_file(dir + "p.qls", data, package_size);
    if (marker)
        fuzz_write_file(dir + "s", marker + 4, size - package_size - 4);
    else
        std::remove((dir + "s").c_str());

    platform_use(&HEADLESS_PLATFORM);
    headless.echo_messages = false;
    headless_reset();
    engine_reset();
    parse_input_options("-a -bc");
    loader.package_dir = dir;
    loader.return_position = 0;
    int result = load_package(mode == 0 || mode == 5 ? dir + "p.qls" : "p.qls", mode);
    if (result == 0) {
        // Every entry lies inside the buffer.
        for (const PictureEntry& e : sections.PictureIndex) {
            if (e.present && uint64_t(e.offset) + e.length > sections.buffer.size()) std::abort();
        }
        for (const PaletteEntry& e : sections.PaletteIndex) {
            if (e.present && uint64_t(e.offset) + e.length > sections.buffer.size()) std::abort();
        }
        if (loader.counters.fill > sections.buffer.size()) std::abort();
    }
    return 0;
}
