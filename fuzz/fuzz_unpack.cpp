// Whole package files through unpack's package reader and unpack itself.
// The input is the package file, up to a "@@@@" marker after which the bytes
// become the section file "s" beside it (for the plain layout). Everything is
// written into a new directory that the run never commits: afterwards that
// directory must be gone again, and nothing may have been written elsewhere.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "authoring/unpack.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* marker = static_cast<const uint8_t*>(memmem(data, size, "@@@@", 4));
    size_t package_size = marker ? static_cast<size_t>(marker - data) : size;
    const std::string dir = fuzz_work_dir("fuzz_unpack");
    fuzz_write_file(dir + "p.qls", data, package_size);
    if (marker)
        fuzz_write_file(dir + "s", marker + 4, size - package_size - 4);
    else
        std::remove((dir + "s").c_str());
    const std::string out_dir = dir + "out";
    try {
        PackageSource source(dir + "p.qls");
        OutputSet out(out_dir);
        out.make_base();
        UnpackReport report = unpack_package(source, out, UnpackOptions{data[0] % 4, 16540});
        if (report.pictures > 1024 || report.palettes > 256 || report.sounds > 64) std::abort();
    } catch (const PackageReadError&) {
    } catch (const FileError&) {
    }
    struct stat st;
    if (stat(out_dir.c_str(), &st) == 0) std::abort();  // the run's files were not taken back
    return 0;
}
