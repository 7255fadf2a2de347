// The tone computation: shown = mix(base, target, blend) * level, per
// component, over the tone range.
#include "picture/palette.h"

namespace {

inline uint8_t tone_component(uint32_t base, uint32_t target, uint32_t blend, uint32_t level) {
    // Both divisions round down: base 200, target 100 and blend 64 give 44800 / 256 = 175, and
    // level 128 then gives 87.
    uint32_t mixed = ((256u - blend) * base + blend * target) / 256u;
    return static_cast<uint8_t>((mixed * level) / 256u);
}

// Serves both entry types because it touches only r, g and b.
template <class Entry>
void compute_range(std::array<Entry, 256>& shown) {
    const ToneState& t = palettes.tone;
    if (t.count <= 0) return;
    int64_t first = t.first < 0 ? 0 : t.first;
    // Summed in 64 bits because first + count can pass the int32_t range. It uses the unclamped
    // first, so first -10 with count 20 covers entries 0 to 9.
    int64_t last = static_cast<int64_t>(t.first) + t.count;  // one past the range
    if (last > 256) last = 256;
    uint32_t blend = static_cast<uint32_t>(t.blend);
    uint32_t level = static_cast<uint32_t>(t.level);
    for (int64_t i = first; i < last; ++i) {
        const Rgb& b = palettes.base[i];
        const Rgb& g = palettes.target[i];
        shown[i].r = tone_component(b.r, g.r, blend, level);
        shown[i].g = tone_component(b.g, g.g, blend, level);
        shown[i].b = tone_component(b.b, g.b, blend, level);
    }
}

}  // namespace

void compute_tone(std::array<Rgb, 256>& shown) {
    compute_range(shown);
}

void compute_tone(SharedPalette& shown) {
    compute_range(shown);
}
