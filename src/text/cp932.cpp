/*
 * Converts text between CP932 and UTF-8 through iconv, in pieces of up to 256 output bytes. Both
 * public functions share one loop and differ only in direction and in the replacement for input
 * that does not convert.
 */
#include "text/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Converts with iconv; on an invalid or incomplete sequence appends
// `replacement` and skips one input byte.
std::string convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    // Without a converter the text comes back unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[256];
    while (src_left > 0) {
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        out.append(buffer, dst - buffer);
        if (r == static_cast<size_t>(-1)) {
            // A full output buffer is no error: its bytes are already appended, and the loop
            // resumes where the input stopped.
            if (errno == E2BIG) continue;
            out.append(replacement);
            // Skipping a single byte lets the next one be read afresh: CP932 bytes 81 20 give
            // U+FFFD and a space.
            ++src;
            --src_left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dst_left);
    out.append(buffer, dst - buffer);
    iconv_close(cd);
    return out;
}

}  // namespace

std::string cp932_to_utf8(std::string_view bytes) {
    return convert("UTF-8", "CP932", bytes, "\xEF\xBF\xBD");
}

std::string utf8_to_cp932(std::string_view text) { return convert("CP932", "UTF-8", text, "?"); }
