/*
 * Converts between indexed-colour PNG data and IndexedImage through libpng, entirely in memory;
 * the path functions only add file input and output around that. The decode and encode functions
 * create and destroy the libpng structs and own every C++ object, while read_into and write_into
 * make the calls that may fail. A libpng error stores its message in the caller's string and jumps
 * back into those helpers, which return false; the caller then frees the structs and throws
 * PngError.
 */
#include "authoring/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "authoring/file_bytes.h"
#include "picture/frame_buffer.h"

namespace {

// Read cursor over the caller's bytes, which it does not own. pos never exceeds size, since
// read_bytes checks before it advances.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// libpng requires that an error handler does not return. The message is copied first because it
// has to outlive the jump.
void on_error(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    std::longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // Comparing with the bytes left, not pos + n with size, keeps a huge n from overflowing the
    // sum. png_error does not return.
    if (n > r->size - r->pos) png_error(png, "the file ends early");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

void write_bytes(png_structp png, png_bytep in, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), in, in + n);
}

// Output goes to a vector, so there is nothing to flush; the callback is given so that libpng does
// not use its own, which expects a C file.
void flush_nothing(png_structp) {}

// Everything that may long-jump lives in here; the caller owns all objects.
bool read_into(png_structp png, png_infop info, Reader* reader, IndexedImage* img,
               std::vector<png_bytep>* rows, std::string* error) {
    // The header is checked before anything is allocated for the pixels.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, read_bytes);
    png_read_info(png, info);
    png_uint_32 w, h;
    int depth, type, interlace;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    if (type != PNG_COLOR_TYPE_PALETTE) {
        *error = "not an indexed-colour PNG";
        return false;
    }
    // Bounding both sides here limits the w * h allocation below to one screen.
    if (w == 0 || h == 0 || w > static_cast<png_uint_32>(FB_PITCH) ||
        h > static_cast<png_uint_32>(FB_ROWS)) {
        *error = "the picture is " + std::to_string(w) + " x " + std::to_string(h) +
                 " pixels; at most 640 x 600 fit the screen";
        return false;
    }
    // Unpacks 1, 2 and 4-bit indexes to one byte per pixel; the rows below are w bytes long and
    // rely on it. Both transformations must be set before png_read_update_info.
    if (depth < 8) png_set_packing(png);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_colorp plte = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &plte, &count) && plte) {
        img->colours = static_cast<uint32_t>(count);
        for (int i = 0; i < count && i < 256; ++i) {
            img->palette[3 * i] = plte[i].red;
            img->palette[3 * i + 1] = plte[i].green;
            img->palette[3 * i + 2] = plte[i].blue;
        }
    }
    png_bytep trans = nullptr;
    int trans_count = 0;
    if (png_get_tRNS(png, info, &trans, &trans_count, nullptr) && trans) {
        // tRNS may list fewer entries than the palette; the rest keep the 255 set by
        // IndexedImage's constructor.
        for (int i = 0; i < trans_count && i < 256; ++i) img->alpha[i] = trans[i];
    }
    img->width = w;
    img->height = h;
    img->pixels.assign(static_cast<size_t>(w) * h, 0);
    // The row pointers live in the caller's vector, because a long jump out of png_read_image
    // would skip the destructor of a local one.
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        (*rows)[y] = img->pixels.data() + static_cast<size_t>(y) * w;
    png_read_image(png, rows->data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    return true;
}

// Follows the same jump rule as read_into: the row pointers and the output belong to the caller.
// Bytes written before an error stay in out, which the caller then discards.
bool write_into(png_structp png, png_infop info, const IndexedImage* img, int depth,
                const PngWriteOptions* options, std::vector<png_bytep>* rows,
                std::vector<uint8_t>* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, write_bytes, flush_nothing);
    png_set_IHDR(png, info, img->width, img->height, depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    int entries = static_cast<int>(img->colours);
    // The palette must cover each index in use: with 16 colours and a pixel of value 20, 21
    // entries are written.
    for (uint8_t v : img->pixels)
        if (v >= entries) entries = v + 1;
    if (entries == 0) entries = 1;
    png_color plte[256];
    for (int i = 0; i < entries; ++i)
        plte[i] = {img->palette[3 * i], img->palette[3 * i + 1], img->palette[3 * i + 2]};
    png_set_PLTE(png, info, plte, entries);
    int trans_count = 0;
    // tRNS is cut after the last entry that is not opaque. If only entry 3 is transparent, four
    // alpha values are written; if all are opaque, the chunk is left out.
    for (int i = 0; i < entries; ++i)
        if (img->alpha[i] != 255) trans_count = i + 1;
    if (trans_count > 0) png_set_tRNS(png, info, img->alpha.data(), trans_count, nullptr);
    png_set_compression_level(png, options->level);
    png_set_filter(png, 0, options->filters ? PNG_ALL_FILTERS : PNG_FILTER_NONE);
    png_write_info(png, info);
    // The pixels are held one per byte; this makes libpng pack them to the chosen depth.
    if (depth < 8) png_set_packing(png);
    rows->resize(img->height);
    for (uint32_t y = 0; y < img->height; ++y)
        (*rows)[y] =
            const_cast<png_bytep>(img->pixels.data() + static_cast<size_t>(y) * img->width);
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

IndexedImage decode_indexed_png(const uint8_t* data, size_t size) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) throw PngError("not a PNG file");
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    if (!png) throw PngError("out of memory");
    png_infop info = png_create_info_struct(png);
    IndexedImage img;
    std::vector<png_bytep> rows;
    Reader reader{data, size, 0};
    // A null info skips the helper and leaves error empty, so the general message below is used.
    bool ok = info && read_into(png, info, &reader, &img, &rows, &error);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) throw PngError(error.empty() ? "bad PNG file" : error);
    return img;
}

IndexedImage read_indexed_png(const std::string& path) {
    std::vector<uint8_t> data;
    try {
        // File errors are rethrown as PngError, so callers need to catch one type only.
        data = read_input(path, PNG_INPUT);
    } catch (const FileError& e) {
        throw PngError(e.what());
    }
    return decode_indexed_png(data.data(), data.size());
}

std::vector<uint8_t> encode_indexed_png(const IndexedImage& image, PngWriteOptions options) {
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        throw PngError("no picture to write");
    uint8_t top = 0;
    for (uint8_t v : image.pixels) top = v > top ? v : top;
    // Takes the larger of the stated colour count and the highest index plus one. With 3 colours
    // and a highest index of 5, that is 6 entries, hence a depth of 4 bits.
    uint32_t entries = image.colours > static_cast<uint32_t>(top) + 1 ? image.colours : top + 1;
    int depth = entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    if (!png) throw PngError("out of memory");
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    std::vector<uint8_t> out;
    bool ok = info && write_into(png, info, &image, depth, &options, &rows, &out);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) throw PngError(error.empty() ? "cannot write PNG" : error);
    return out;
}

std::vector<uint8_t> encode_indexed_png_best(const IndexedImage& image) {
    std::vector<uint8_t> plain = encode_indexed_png(image, {9, false});
    std::vector<uint8_t> filtered = encode_indexed_png(image, {9, true});
    // On a tie the unfiltered file wins.
    return filtered.size() < plain.size() ? filtered : plain;
}

void write_indexed_png(const std::string& path, const IndexedImage& image) {
    std::vector<uint8_t> data = encode_indexed_png(image);
    try {
        write_output(path, data.data(), data.size(), "PNG file");
    } catch (const FileError& e) {
        throw PngError(e.what());
    }
}
