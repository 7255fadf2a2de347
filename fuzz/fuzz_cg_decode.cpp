// Arbitrary bytes as a CG stream (or repeated to 4 KB), decoded at a position
// taken from the input into the full frame buffer or into a smaller one; the
// parameter walk too.
// Guard bytes around the buffer must stay untouched on every run; on a
// sample of the runs (one input in sixteen, chosen by its bytes) the picture
// must also be the one the plain reference decoder draws.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../tests/picture/cg_reference.h"
#include "picture/cg.h"
#include "picture/frame_buffer.h"

namespace {

constexpr size_t GUARD = 6000;

// One buffer for every run, with guard bytes before and after.
std::vector<uint8_t>& outer() {
    static std::vector<uint8_t> buffer(FB_BYTES + 2 * GUARD, 0xA5);
    return buffer;
}

// The same inputs are always in the sample, so a finding reproduces.
bool sampled(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return (h & 15) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const bool compare = sampled(data, size);
    // First five bytes: x and y (signed 16-bit each) and the buffer choice.
    int32_t x = static_cast<int16_t>(data[0] | (data[1] << 8));
    int32_t y = static_cast<int16_t>(data[2] | (data[3] << 8));
    uint8_t choice = data[4];
    data += 5;
    size -= 5;
    static const uint32_t sizes[] = {FB_BYTES, 640 * 240, 640 * 3 + 5, 0};
    const uint32_t bytes = sizes[choice % 4];
    if (choice & 4) y %= 700;  // mostly near the buffer
    std::vector<uint8_t>& out = outer();
    // Only the bytes in use and the guards after them need setting again.
    std::memset(out.data() + GUARD, 0xA5, bytes + GUARD);
    frame_buffer = out.data() + GUARD;
    frame_buffer_bytes = bytes;
    // The stream in its own exact-size allocation, so reads past it show;
    // with bit 3 of the choice, the input repeated to at least 4 KB (the
    // decoder's block path takes only streams of that size).
    std::vector<uint8_t> stream(data, data + size);
    if ((choice & 8) && size > 0)
        while (stream.size() < 4096) stream.insert(stream.end(), data, data + size);
    int r = cg_decode(x, y, stream.data(), stream.size());
    if (r < 0 || r > 255) std::abort();
    static const std::vector<uint8_t> guard(GUARD, 0xA5);
    if (std::memcmp(out.data(), guard.data(), GUARD) != 0 ||
        std::memcmp(out.data() + GUARD + bytes, guard.data(), GUARD) != 0)
        std::abort();
    if (compare) {
        static std::vector<uint8_t> want;
        want.assign(bytes, 0xA5);
        if (reference_decode(want, stream, x, y) != r) std::abort();
        // (An empty buffer has no data pointer for memcmp.)
        if (bytes && std::memcmp(want.data(), out.data() + GUARD, bytes) != 0) std::abort();
    }
    int p = cg_parameter(stream.data(), stream.size());
    if (p < 0 || p > 65535) std::abort();
    frame_buffer = nullptr;
    return 0;
}
