// PCM sound: four channels over the platform's sound device, chaining on a
// 55 ms timer, the status masks and ADPCM decoding.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int PCM_CHANNELS = 4;

void load_dsound();
void unload_dsound();
void sound_open();
void sound_close();
void pcm_play(const uint8_t* data, uint32_t length, int32_t channel, int loop);
void pcm_queue(const uint8_t* data, uint32_t length, int32_t channel, int loop);
void pcm_queue_poll();
void pcm_stop(uint32_t mask);
uint32_t pcm_playing_mask();
uint32_t pcm_looping_mask();

// Expands `count` bytes (2 x count 4-bit codes, low half first) into
// 2 x count bytes.
void adpcm_decode(const uint8_t* source, uint8_t* destination, size_t count);
