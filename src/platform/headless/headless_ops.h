// The headless platform's operations, one file per device, gathered into
// HEADLESS_PLATFORM by headless.cpp.
#pragma once

#include <cstdint>

int headless_sound_open_device();
void headless_sound_close_device();
// Gives 0 when the device is closed, bytes is 0 or the rate is outside 100..100000.
int headless_sound_create(int32_t rate, uint32_t bytes);
// Fails when bytes exceeds the buffer's size.
int headless_sound_write(int buffer, const uint8_t* data, uint32_t bytes);
void headless_sound_play(int buffer, bool loop);
void headless_sound_stop(int buffer);
void headless_sound_rewind(int buffer);
unsigned headless_sound_status(int buffer);
void headless_sound_release(int buffer);
void headless_sound_started(int channel, const uint8_t* data, uint32_t length, int32_t rate,
                            bool loop);

// A null callback gives 0; a period of 0 counts as 1 ms.
int headless_timer_set(uint32_t period_ms, void (*callback)());
void headless_timer_kill(int id);
