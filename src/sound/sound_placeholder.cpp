// Minimal sound module until the channels are built: nothing plays.
#include "sound/sound.h"

void load_dsound() {}
void unload_dsound() {}
void sound_open() {}
void sound_close() {}
void pcm_play(const uint8_t*, uint32_t, int32_t, int) {}
void pcm_queue(const uint8_t*, uint32_t, int32_t, int) {}
void pcm_queue_poll() {}
void pcm_stop(uint32_t) {}
uint32_t pcm_playing_mask() { return 0; }
uint32_t pcm_looping_mask() { return 0; }
void adpcm_decode(const uint8_t*, uint8_t*, size_t) {}
