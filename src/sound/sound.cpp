// The four PCM channels: device lifetime, playing with channel choice,
// chaining through the queue timer, stopping and the status masks.
#include "sound/sound.h"

#include "config/settings.h"
#include "platform/platform.h"

SoundState sound;

namespace {

// With four channels this is (1 << 4) - 1 = 15, one bit per channel.
constexpr uint32_t ALL_CHANNELS = (1u << PCM_CHANNELS) - 1;

// Channels count from 1 but bits from 0: channel 1 is bit value 1, channel 4 is 8. A channel of 0
// would shift by -1, so callers settle the number first.
uint32_t channel_bit(int ch) {
    return 1u << (ch - 1);
}

// Stops the channel's sound and lets its buffer go.
void free_channel(int ch) {
    int& buffer = sound.channels[ch - 1].buffer;
    // Buffer 0 means the channel holds nothing, so freeing a channel twice is harmless.
    if (buffer == 0) return;
    platform->sound_stop(buffer);
    platform->sound_rewind(buffer);
    platform->sound_stop(buffer);
    platform->sound_release(buffer);
    buffer = 0;
}

uint32_t status_mask(unsigned status_bit) {
    if (!settings.USEPCM) return 0;
    uint32_t mask = 0;
    for (int ch = 1; ch <= PCM_CHANNELS; ++ch) {
        // A channel without a buffer is skipped before the device is asked, so its bit stays
        // clear.
        int buffer = sound.channels[ch - 1].buffer;
        if (buffer != 0 && (platform->sound_status(buffer) & status_bit)) mask |= channel_bit(ch);
    }
    return mask;
}

// For mask 5 (channels 1 and 3 taken) this gives 2. A full mask falls back to channel 1.
int lowest_clear_channel(uint32_t mask) {
    for (int ch = 1; ch <= PCM_CHANNELS; ++ch)
        if (!(mask & channel_bit(ch))) return ch;
    return 1;
}

void kill_queue_timer() {
    if (sound.queue_timer != 0) platform->timer_kill(sound.queue_timer);
    sound.queue_timer = 0;
}

}  // namespace

// The platform's sound device stands for the library: there is nothing to
// load, and a platform without a device leaves sound silent at sound_open.
void load_dsound() {
    sound.library_loaded = true;
}

void unload_dsound() {
    sound_close();
    sound.library_loaded = false;
}

void sound_open() {
    if (!settings.USEPCM || sound.device) return;
    sound.queued_mask = 0;
    if (!sound.library_loaded) return;
    sound.device = platform->sound_open_device() != 0;
    sound.sound_ready = sound.device;
}

void sound_close() {
    // The timer goes first so no poll can start a queued sound during the teardown, and the
    // buffers are released while the device is still open.
    sound.queued_mask = 0;
    kill_queue_timer();
    if (!sound.device) return;
    for (int ch = 1; ch <= PCM_CHANNELS; ++ch) free_channel(ch);
    sound.sound_ready = false;
    platform->sound_close_device();
    sound.device = false;
}

void pcm_play(const uint8_t* data, uint32_t length, int32_t channel, int loop) {
    if (!settings.USEPCM) return;
    if (channel > PCM_CHANNELS) channel = PCM_CHANNELS;
    if (channel < 0) return;
    // Channel 0 means the code picks one: the lowest silent channel, or when all four play, the
    // lowest that is not looping. If all four loop, channel 1 is cut off.
    if (channel == 0) {
        uint32_t playing = pcm_playing_mask();
        if (playing != ALL_CHANNELS)
            channel = lowest_clear_channel(playing);
        else
            channel = lowest_clear_channel(pcm_looping_mask());
    }
    if (!sound.sound_ready) return;
    free_channel(channel);

    int32_t rate = sound.pcm_rate;
    int buffer = platform->sound_create(rate, length);
    if (buffer == 0) return;
    // Stored before the write, so a buffer whose write fails still belongs to the channel and is
    // released by the next play, stop or close.
    sound.channels[channel - 1].buffer = buffer;
    if (!platform->sound_write(buffer, data, length)) return;
    platform->sound_play(buffer, loop != 0);
    platform->sound_started(channel, data, length, rate, loop != 0);
}

void pcm_queue(const uint8_t* data, uint32_t length, int32_t channel, int loop) {
    if (channel < 1 || channel > PCM_CHANNELS) return;
    // Chaining needs a sound to follow: on a silent channel the request is dropped. A set bit also
    // proves that the buffer is not 0.
    if (!(pcm_playing_mask() & channel_bit(channel))) return;
    int buffer = sound.channels[channel - 1].buffer;
    // The poll waits for the channel to fall silent, which a looping sound would not do, so it is
    // played on without the loop.
    if (platform->sound_status(buffer) & SOUND_LOOPING) platform->sound_play(buffer, false);
    sound.queued_mask |= channel_bit(channel);
    PcmQueued& q = sound.queued[channel - 1];
    // A later request for the same channel replaces the waiting one.
    q.data.assign(data, data + length);
    q.loop = loop;
    if (sound.queue_timer == 0)
        sound.queue_timer = platform->timer_set(PCM_QUEUE_PERIOD_MS, pcm_queue_poll);
}

void pcm_queue_poll() {
    uint32_t playing = pcm_playing_mask();
    bool busy = false;
    for (int ch = 1; ch <= PCM_CHANNELS; ++ch) {
        if (!(sound.queued_mask & channel_bit(ch))) continue;
        if (playing & channel_bit(ch)) {
            busy = true;
            // Still sounding, so the queued data has to wait and the timer must stay alive for
            // another poll.
            continue;
        }
        const PcmQueued& q = sound.queued[ch - 1];
        pcm_play(q.data.data(), static_cast<uint32_t>(q.data.size()), ch, q.loop);
    }
    if (!busy) kill_queue_timer();
}

void pcm_stop(uint32_t mask) {
    for (int ch = 1; ch <= PCM_CHANNELS; ++ch)
        if (mask & channel_bit(ch)) free_channel(ch);
}

uint32_t pcm_playing_mask() {
    return status_mask(SOUND_PLAYING);
}

uint32_t pcm_looping_mask() {
    return status_mask(SOUND_LOOPING);
}
