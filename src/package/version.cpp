/*
 * Reads a dotted version number at the text cursor and packs it into one integer, major times
 * 10000 plus the scaled minor part, so 2.05 gives 20500.
 */
#include "compiler/compiler.h"
#include "package/loader.h"

namespace {

int32_t wrap_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace

int32_t read_package_version() {
    int32_t major = read_number();
    while (text_cursor.at() == '.') ++text_cursor.pos;
    // This must be looked at before read_number consumes the digits, because the value 5 alone
    // cannot tell "05" from "5".
    bool leading_zero = text_cursor.at() == '0';
    int32_t v = read_number();
    // The minor digits scaled to four places: "05" is 500, "3" and "30" are
    // 3000, "31" is 3100.
    if (leading_zero) {
        v = v < 10 ? wrap_mul(v, 100) : v < 100 ? wrap_mul(v, 10) : v % 1000;
    } else {
        v = v < 10     ? wrap_mul(v, 1000)
            : v < 100  ? wrap_mul(v, 100)
            : v < 1000 ? wrap_mul(v, 10)
                       : v % 10000;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(wrap_mul(major, 10000)) +
                                static_cast<uint32_t>(v));
}
