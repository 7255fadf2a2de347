/*
 * Reads and writes whole files in binary mode, reporting stream failures through the return value.
 */
#include "authoring/file_bytes.h"

#include <fstream>
#include <iterator>

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
    // trunc drops whatever the file held, so a shorter write leaves no old tail behind it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}
