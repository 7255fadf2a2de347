// Frames as PNG files: 8-bit RGB, rows top first.
#include <png.h>

#include <cstdio>

#include "platform/headless/headless_ops.h"

bool headless_write_rgb_png(const std::string& path, int width, int height,
                            const std::vector<uint8_t>& rgb) {
    // The cast makes the product size_t before it can overflow int. A longer buffer is accepted
    // and its tail ignored.
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * height * 3) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports an error by jumping back here with a nonzero value, which skips the block and
    // leaves `ok` false.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, const_cast<png_bytep>(rgb.data() + size_t(y) * width * 3));
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose flushes the last bytes and can fail itself; it stands first so that the file is
    // closed even when `ok` is false.
    return std::fclose(f) == 0 && ok;
}
