// Palette and tone commands: pal, dpal, tone, ptone.
#include "interpreter/commands.h"
#include "interpreter/interpreter.h"
#include "interpreter/section_items.h"
#include "picture/palette.h"

namespace {

int32_t& operand(int i) {
    return interpreter.operands[i];
}

// Only 0 selects the base palette; every other value, negative ones included, selects the target.
Rgb* palette_for(int32_t which) {
    return which == 0 ? palettes.base.data() : palettes.target.data();
}

}  // namespace

void cmd_pal() {
    const int32_t n = operand(0);
    const int32_t which = operand(1);
    SectionItem item;
    int first = 0;
    if (!find_palette(n, item, first)) {
        missing_palette_error(n);
        return;
    }
    // A record that runs past entry 255 fills the entries that exist.
    Rgb* palette = palette_for(which);
    // Three bytes make one colour, and a trailing partial colour is dropped. With 30 bytes and a
    // start of 250, ten colours are available but only entries 250 to 255 are written.
    const size_t colours = item.size / 3;
    const size_t start = static_cast<size_t>(first);
    for (size_t i = 0; i < colours && start + i < 256; ++i) {
        const uint8_t* rgb = item.data + 3 * i;
        palette[start + i] = Rgb{rgb[0], rgb[1], rgb[2]};
    }
    // Filling the target palette leaves the change count alone, unlike cmd_dpal, which raises it
    // for either palette.
    if (which == 0) ++palettes.palette_changed;
}

void cmd_dpal() {
    const int32_t i = operand(0);
    if (i < 0 || i > 255) return;
    palette_for(operand(4))[i] =
        Rgb{static_cast<uint8_t>(operand(1)), static_cast<uint8_t>(operand(2)),
            static_cast<uint8_t>(operand(3))};
    ++palettes.palette_changed;
}

void cmd_tone() {
    // The remainder keeps 0 to 256 as given, while 257 becomes 0.
    palettes.tone.level = operand(0) % 257;
    palettes.tone.blend = operand(1) % 257;
    palettes.tone.first = 0;
    palettes.tone.count = 256;
    ++palettes.palette_changed;
}

void cmd_ptone() {
    const int32_t first = operand(2) & 255;
    palettes.tone.level = operand(0) % 257;
    palettes.tone.blend = operand(1) % 257;
    palettes.tone.first = first;
    // Operand 3 is the last entry, inclusive: 10 to 19 gives a count of 10.
    palettes.tone.count = (operand(3) & 255) - first + 1;
    ++palettes.palette_changed;
}
