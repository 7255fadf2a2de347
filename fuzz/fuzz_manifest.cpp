// Arbitrary bytes as a package manifest, with a few small files beside it
// (script s.txt, picture p.png, palette c.pal, stream c.cg, sound t.wav,
// section n.nak). A manifest is refused with a ManifestError, or it gives a
// package; a QLS package that is not for external calls only must then load
// as `qlstool inspect` loads it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "authoring/cg_encode.h"
#include "authoring/file_bytes.h"
#include "authoring/manifest.h"
#include "authoring/png_io.h"
#include "authoring/wav.h"
#include "fuzz_files.h"
#include "interpreter/package_load.h"
#include "platform/headless/headless.h"
#include "shell/engine_reset.h"

namespace {

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    fuzz_write_file(path, bytes.data(), bytes.size());
}

std::string work_dir() {
    static std::string dir = [] {
        std::string d = fuzz_work_dir("fuzz_manifest");
        IndexedImage img;
        img.width = 5;
        img.height = 3;
        img.colours = 4;
        for (int i = 0; i < 12; ++i) img.palette[i] = static_cast<uint8_t>(i * 20);
        img.alpha[3] = 0;
        for (int i = 0; i < 15; ++i) img.pixels.push_back(static_cast<uint8_t>(i % 4));
        write_file(d + "p.png", encode_indexed_png(img));
        write_file(d + "c.cg", cg_encode(img, 7));
        write_file(d + "c.pal", {1, 2, 3, 4, 5, 6});
        write_file(d + "t.wav", write_wav(MonoSound{11025, {0x80, 0x90, 0x70, 0xFF, 0x00}}));
        NakRecord pic;
        pic.data = cg_encode(img, 0);
        write_file(d + "n.nak", build_nak_section({pic}));
        std::string script = "=@1,2\r\ntc\\\r\n";
        write_file(d + "s.txt", std::vector<uint8_t>(script.begin(), script.end()));
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = work_dir();
    nlohmann::json manifest = nlohmann::json::parse(data, data + size, nullptr, false);
    if (manifest.is_discarded()) return 0;
    headless.echo_messages = false;
    PackageImage image;
    Bytes package;
    try {
        image = image_from_manifest(manifest, dir);
        package = build_package(image);
    } catch (const ManifestError&) {
        return 0;
    }
    if (!image.qls) return 0;
    write_file(dir + "built.qls", package);
    platform_use(&HEADLESS_PLATFORM);
    headless.echo_messages = false;
    headless_reset();
    engine_reset();
    if (load_package(dir + "built.qls", LOAD_OPEN) == 0) return 0;
    // A package for external calls only is refused by a first load, by design.
    if (!headless.messages.empty() &&
        headless.messages.back().text == "このファイルは外部呼び出し(qlscall/qlsload)用です")
        return 0;
    std::abort();
}
