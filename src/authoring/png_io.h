// Indexed-colour PNG files: reading with palette and transparency, writing
// at a chosen compression. Used by the CG encoder, cg-show and the package
// writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct IndexedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::array<uint8_t, 768> palette{};  // red, green, blue per entry
    std::array<uint8_t, 256> alpha{};    // per entry; 0 is fully transparent
    uint32_t colours = 0;                // palette entries the file has
    std::vector<uint8_t> pixels;         // width * height indexes, rows top first

    IndexedImage() { alpha.fill(255); }
    uint8_t at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool transparent(uint32_t x, uint32_t y) const { return alpha[at(x, y)] == 0; }
};

// A file that cannot be read, is not a PNG or is not indexed-colour.
struct PngError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads an indexed-colour PNG (any bit depth, interlaced or not) of at most
// 640 x 600 pixels; the size is checked in the header, before the pixels are
// allocated. read_indexed_png reads a PNG file (PNG_INPUT's limit).
IndexedImage read_indexed_png(const std::string& path);
IndexedImage decode_indexed_png(const uint8_t* data, size_t size);

struct PngWriteOptions {
    int level = 9;         // zlib level 0..9
    bool filters = false;  // adaptive row filters instead of none
};

// The image as an indexed-colour PNG at the smallest bit depth that holds its
// indexes, with a tRNS chunk when some entry is not opaque.
std::vector<uint8_t> encode_indexed_png(const IndexedImage& image, PngWriteOptions options = {});
// The smaller of the two filter choices at level 9.
std::vector<uint8_t> encode_indexed_png_best(const IndexedImage& image);
void write_indexed_png(const std::string& path, const IndexedImage& image);
