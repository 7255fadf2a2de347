// Sound commands: pcm, pcml, pch, pchl, pst, pwt, rate.
#include "config/settings.h"
#include "interpreter/commands.h"
#include "interpreter/interpreter.h"
#include "interpreter/section_items.h"
#include "sound/sound.h"

namespace {

int32_t& operand(int i) {
    return interpreter.operands[i];
}

// Plays (or chains) sound operand 1 on channel operand 2 when sound is on
// and the sound exists.
void start_sound(bool chain, int loop) {
    if (!settings.USEPCM) return;
    SectionItem item;
    if (!find_sound(operand(0), item)) return;
    const uint32_t length = static_cast<uint32_t>(item.size);
    if (chain) {
        pcm_queue(item.data, length, operand(1), loop);
    } else {
        pcm_play(item.data, length, operand(1), loop);
    }
}

}  // namespace

void cmd_pcm() {
    start_sound(false, 0);
}
void cmd_pcml() {
    start_sound(false, 1);
}
void cmd_pch() {
    start_sound(true, 0);
}
void cmd_pchl() {
    start_sound(true, 1);
}

void cmd_pst() {
    pcm_stop(static_cast<uint32_t>(operand(0)));
}

void cmd_pwt() {
    interpreter.repeat_instruction = (static_cast<uint32_t>(operand(0)) & pcm_playing_mask()) != 0;
}

void cmd_rate() {
    sound.pcm_rate = operand(0);
}
