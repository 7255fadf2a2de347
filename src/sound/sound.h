// PCM sound: four channels over the platform's sound device, chaining on a
// 55 ms timer, the status masks and ADPCM decoding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int PCM_CHANNELS = 4;
constexpr uint32_t PCM_QUEUE_PERIOD_MS = 55;

// One channel: the sound buffer it holds (0 = none).
struct PcmChannel {
    int buffer = 0;
};

// The sound chained to follow on a channel. The bytes are kept here, so a
// section buffer that moves or is reloaded cannot change what plays.
struct PcmQueued {
    std::vector<uint8_t> data;
    int loop = 0;
};

// The playback rate of new sounds before a script's `rate` changes it.
constexpr int32_t DEFAULT_PCM_RATE = 16540;

struct SoundState {
    int32_t pcm_rate = DEFAULT_PCM_RATE;  // samples per second of the next sound started
    bool library_loaded = false;          // load_dsound has run
    bool device = false;                  // the device exists (sound_open .. sound_close)
    bool sound_ready = false;
    std::array<PcmChannel, PCM_CHANNELS> channels{};  // channels 1..4
    uint32_t queued_mask = 0;
    std::array<PcmQueued, PCM_CHANNELS> queued{};
    int queue_timer = 0;
};

extern SoundState sound;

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
