// Stepped row copies with arbitrary steps, counts, keys and placements, in
// every implementation, against the byte-by-byte accumulator. The source
// sits in an allocation of exactly the bytes the row reads, so any read
// outside them shows; the destination has guard bytes on both sides. With
// the overlap flag, source and destination share one buffer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture/scale_row.h"

namespace {

void reference(const uint8_t* s, uint8_t* dst, uint32_t count, uint32_t frac, int32_t whole,
               bool keyed, uint8_t key) {
    uint32_t acc = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (!keyed || *s != key) dst[k] = *s;
        acc += frac & 0xFFFF;
        s += whole + (acc > 0xFFFF ? 1 : 0);
        acc &= 0xFFFF;
    }
}

void run(bool wide, const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t frac, int32_t whole,
         bool keyed, uint32_t key) {
    if (keyed)
        (wide ? scale_row_keyed_wide : scale_row_keyed_portable)(src, dst, count, frac, whole, key);
    else
        (wide ? scale_row_wide : scale_row_portable)(src, dst, count, frac, whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    // Bytes 0-1: fraction; 2: whole part (-4..3); 3-4: count (1..4200);
    // 5: key; 6: flags (keyed, wide, overlap); 7: overlap shift.
    const uint32_t frac = data[0] | (data[1] << 8);
    const int32_t whole = static_cast<int32_t>(data[2] % 8) - 4;
    const uint32_t count = (data[3] | (data[4] << 8)) % 4200 + 1;
    const uint8_t key = data[5];
    const bool keyed = data[6] & 1, overlap = data[6] & 4;
    const bool wide = (data[6] & 2) && scale_row_wide_available();
    const int32_t shift = static_cast<int8_t>(data[7]);
    data += 8;
    size -= 8;
    auto fill = [&](std::vector<uint8_t>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = size ? data[i % size] : static_cast<uint8_t>(i * 7);
    };
    const int64_t step = static_cast<int64_t>(whole) * 65536 + frac;
    const int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;
    const size_t span = static_cast<size_t>(last < 0 ? -last : last) + 1;
    if (overlap) {
        // One buffer: the row's source bytes in the middle, the destination
        // starting `shift` * 8 bytes from the first byte read.
        const size_t margin = count + 2048;
        std::vector<uint8_t> buf(span + 2 * margin), want;
        fill(buf);
        want = buf;
        const size_t s = margin + (last < 0 ? span - 1 : 0);
        const size_t d = static_cast<size_t>(static_cast<int64_t>(s) + shift * 8);
        run(wide, buf.data() + s, buf.data() + d, count, frac, whole, keyed, key);
        reference(want.data() + s, want.data() + d, count, frac, whole, keyed, key);
        if (buf != want) __builtin_trap();
        return 0;
    }
    std::vector<uint8_t> source(span);
    fill(source);
    const uint8_t* src = source.data() + (last < 0 ? span - 1 : 0);
    const size_t guard = 64;
    std::vector<uint8_t> out(count + 2 * guard, 0xA5), want(out);
    run(wide, src, out.data() + guard, count, frac, whole, keyed, key);
    reference(src, want.data() + guard, count, frac, whole, keyed, key);
    if (out != want) __builtin_trap();
    return 0;
}
