// Arbitrary bytes as an indexed-colour PNG: refused with a PngError, or read
// (at most 640 x 600) and written again to the same pixels and palette.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "authoring/png_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IndexedImage image;
    try {
        image = decode_indexed_png(data, size);
    } catch (const PngError&) {
        return 0;
    }
    if (image.width == 0 || image.height == 0 || image.width > 640 || image.height > 600 ||
        image.pixels.size() != size_t(image.width) * image.height)
        std::abort();
    std::vector<uint8_t> again = encode_indexed_png(image, {1, false});
    IndexedImage back = decode_indexed_png(again.data(), again.size());
    if (back.pixels != image.pixels || back.width != image.width) std::abort();
    for (uint8_t v : image.pixels)
        for (int k = 0; k < 3; ++k)
            if (back.palette[v * 3 + k] != image.palette[v * 3 + k]) std::abort();
    return 0;
}
