// 4-bit ADPCM as the sound records store it: the step-size and index tables
// of the Dialogic (OKI) coding, an 8-bit predictor, and each sample written
// inverted (NOT p).
#include <algorithm>
#include <array>

#include "sound/sound.h"

namespace {

constexpr std::array<uint16_t, 49> STEP_SIZE = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};

constexpr std::array<int, 8> INDEX_ADJUST = {-1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

void adpcm_decode(const uint8_t* source, uint8_t* destination, size_t count) {
    int predictor = 0;
    int index = 0;
    for (size_t i = 0; i < 2 * count; ++i) {
        uint8_t byte = source[i / 2];
        int code = (i % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
        auto step = STEP_SIZE[index];
        auto delta = static_cast<uint16_t>((((code & 7) + 1) * step) >> 3);
        index = std::clamp(index + INDEX_ADJUST[code & 7], 0, 48);
        int d = (code & 8) ? -int{delta} : int{delta};
        predictor = std::clamp(predictor + d, -128, 127);
        destination[i] = static_cast<uint8_t>(~predictor);
    }
}
