/*
 * Converts between 8-bit samples and 4-bit ADPCM codes. Both directions drive the same Coder,
 * whose predictor and step index carry over from code to code, so the encoder tracks exactly the
 * state that expanding its output will have. The encoder tries codes on copies of that state and
 * commits only the chosen one.
 */
#include "authoring/adpcm_encoder.h"

#include <cstdlib>

namespace {

constexpr int STEPS[49] = {16,  17,  19,  21,  23,  25,   28,   31,   34,   37,  41,  45,  50,
                           55,  60,  66,  73,  80,  88,   97,   107,  118,  130, 143, 157, 173,
                           190, 209, 230, 253, 279, 307,  337,  371,  408,  449, 494, 544, 598,
                           658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
// Magnitudes 0 to 3 shrink the step slowly and 4 to 7 enlarge it quickly.
constexpr int INDEX_ADJUST[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct Coder {
    int predictor = 0;
    int index = 0;

    // Applies one code as the decoder does; returns the stored sample.
    uint8_t apply(int code) {
        int step = STEPS[index];
        // The magnitude is cut to a whole number before the sign is applied, so both directions
        // move equally far. With step 16, code 3 gives 4 * 16 >> 3 = 8 and code 11 gives -8.
        int d = static_cast<uint16_t>(((code & 7) + 1) * step) >> 3;
        index += INDEX_ADJUST[code & 7];
        if (index < 0) index = 0;
        if (index > 48) index = 48;
        if (code & 8) d = -d;
        predictor += d;
        if (predictor < -128) predictor = -128;
        if (predictor > 127) predictor = 127;
        // The result equals 127 - predictor: 0 is stored as 127, -1 as 128 and 127 as 0.
        return static_cast<uint8_t>(~predictor) ^ 0x80;
    }
};

int error_of(uint8_t got, uint8_t want) {
    return std::abs(int(got) - int(want));
}

}  // namespace

std::vector<uint8_t> adpcm_encode(const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> codes((samples.size() + 1) / 2, 0);
    Coder coder;
    // Made even so that the last byte gets both codes. For empty input it is 0, the loop does not
    // run and size() - 1 is never evaluated.
    size_t n = samples.size() + (samples.size() & 1);
    for (size_t k = 0; k < n; ++k) {
        uint8_t want = samples[k < samples.size() ? k : samples.size() - 1];
        uint8_t next = samples[k + 1 < samples.size() ? k + 1 : samples.size() - 1];
        int best = 0;
        int best_cost = 1 << 30;
        for (int c = 0; c < 16; ++c) {
            Coder trial = coder;
            // The error of the current sample weighs four times that of the next one. On equal
            // cost the lowest code stays.
            int cost = 4 * error_of(trial.apply(c), want);
            int ahead = 1 << 30;
            for (int c2 = 0; c2 < 16; ++c2) {
                Coder second = trial;
                int e = error_of(second.apply(c2), next);
                if (e < ahead) ahead = e;
            }
            cost += ahead;
            if (cost < best_cost) {
                best_cost = cost;
                best = c;
            }
        }
        coder.apply(best);
        // Even samples fill the low half of a byte and odd ones the high half, the order in which
        // adpcm_expand reads them.
        codes[k / 2] |= static_cast<uint8_t>(k & 1 ? best << 4 : best);
    }
    return codes;
}

std::vector<uint8_t> adpcm_expand(const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> out;
    out.reserve(codes.size() * 2);
    Coder coder;
    for (uint8_t b : codes) {
        out.push_back(coder.apply(b & 15));
        out.push_back(coder.apply(b >> 4));
    }
    return out;
}
