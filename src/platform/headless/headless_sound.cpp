// Sound buffers that play in virtual time, the record of sounds started and
// the capture for the mixer.
#include <algorithm>
#include <cstdio>

#include "platform/headless/headless.h"
#include "platform/headless/headless_ops.h"
#include "platform/headless/sha256.h"

namespace {

constexpr int32_t MIN_RATE = 100;
constexpr int32_t MAX_RATE = 100000;

HeadlessSoundBuffer* find_buffer(int id) {
    for (HeadlessSoundBuffer& b : headless.sound_buffers)
        if (b.id == id) return &b;
    return nullptr;
}

uint64_t pass_units(const HeadlessSoundBuffer& b) {
    // Positions are counted in sample bytes times 1000, so that milliseconds times rate needs no
    // division. A buffer of 8000 bytes has a pass of 8,000,000 units; at rate 8000 it lasts 1000
    // ms.
    return uint64_t{b.data->size()} * 1000;
}

// Position at the current tick, not wrapped.
uint64_t position(const HeadlessSoundBuffer& b) {
    uint32_t elapsed = headless.clock_ms - b.t0;
    return b.base_units + uint64_t{elapsed} * static_cast<uint64_t>(b.rate);
}

void close_segment(HeadlessSoundBuffer& b) {
    // `segment` is an index into the capture, with -1 for none open, so the capture list must not
    // be shortened while a buffer plays.
    if (b.segment >= 0) headless.capture[b.segment].end_ms = headless.clock_ms;
    b.segment = -1;
}

void open_segment(HeadlessSoundBuffer& b) {
    if (!headless.capture_sound) return;
    MixSegment s;
    // The samples are shared, not copied, so the capture can still mix them after the buffer is
    // released.
    s.samples = b.data;
    s.rate = b.rate;
    s.start_ms = headless.clock_ms;
    s.base_units = b.base_units;
    s.limit_units = b.limit_units;
    s.wrap = b.wrap;
    headless.capture.push_back(s);
    b.segment = static_cast<int>(headless.capture.size()) - 1;
}

// Notices a play that has run to its end.
void refresh(HeadlessSoundBuffer& b) {
    // Nothing runs when a sound ends; the end is noticed at the next call, so play, stop, rewind
    // and status all refresh first.
    if (b.playing && position(b) >= b.limit_units) {
        b.playing = false;
        b.rest_units = 0;
        b.segment = -1;  // the stretch ends by its own limit
    }
}

// Starts a new stretch at the current position with the given looping.
void restart_from(HeadlessSoundBuffer& b, uint64_t units, bool loop, uint64_t limit) {
    // The old stretch must be closed before `segment` is replaced, and the new one opened last
    // because it copies the fields set in between.
    close_segment(b);
    b.playing = true;
    b.t0 = headless.clock_ms;
    b.base_units = units;
    b.loop_flag = loop;
    // A play that has left its loop can still have a limit beyond the first pass, and must go on
    // wrapping until it gets there.
    b.wrap = loop || limit > pass_units(b);
    b.limit_units = limit;
    open_segment(b);
}

}  // namespace

int headless_sound_open_device() {
    if (!headless.sound_device_present) return 0;
    headless.sound_device_open = true;
    return 1;
}

void headless_sound_close_device() {
    // Each release erases its buffer, so the loop takes the last one until none is left.
    while (!headless.sound_buffers.empty())
        headless_sound_release(headless.sound_buffers.back().id);
    headless.sound_device_open = false;
}

int headless_sound_create(int32_t rate, uint32_t bytes) {
    if (!headless.sound_device_open || rate < MIN_RATE || rate > MAX_RATE || bytes == 0) return 0;
    HeadlessSoundBuffer b;
    b.id = headless.next_sound_id++;
    b.rate = rate;
    // 0x80 is the middle level of unsigned 8-bit sound, so a buffer not yet written is silent.
    b.data = std::make_shared<std::vector<uint8_t>>(bytes, uint8_t{0x80});
    headless.sound_buffers.push_back(std::move(b));
    return headless.sound_buffers.back().id;
}

int headless_sound_write(int buffer, const uint8_t* data, uint32_t bytes) {
    HeadlessSoundBuffer* b = find_buffer(buffer);
    if (!b || bytes > b->data->size()) return 0;
    // The capture may still hold the old samples: write into a fresh copy.
    if (b->data.use_count() > 1) b->data = std::make_shared<std::vector<uint8_t>>(*b->data);
    // A shorter write replaces the start and leaves the rest of the buffer as it was.
    std::copy(data, data + bytes, b->data->begin());
    return 1;
}

void headless_sound_play(int buffer, bool loop) {
    HeadlessSoundBuffer* b = find_buffer(buffer);
    if (!b) return;
    refresh(*b);
    if (!b->playing) {
        // The limit is counted from the start of the data, not from the resume point: stopped at
        // 3,000,000 of 8,000,000 units, it plays the remaining 5,000,000.
        restart_from(*b, b->rest_units, loop, loop ? MIX_UNLIMITED : pass_units(*b));
        return;
    }
    // Playing again with the same looping lets the sound run on, without a restart.
    if (loop == b->loop_flag) return;
    uint64_t now = position(*b);
    if (loop) {
        restart_from(*b, now, true, MIX_UNLIMITED);
    } else {
        // Finish the pass it is in: k = floor(position / pass) + 1 passes.
        uint64_t k = now / pass_units(*b) + 1;
        // With a pass of 8,000,000 and a position of 20,000,000, k is 3 and the limit 24,000,000,
        // so half a pass is still heard.
        restart_from(*b, now, false, k * pass_units(*b));
    }
}

void headless_sound_stop(int buffer) {
    HeadlessSoundBuffer* b = find_buffer(buffer);
    if (!b) return;
    refresh(*b);
    if (!b->playing) return;
    uint64_t now = position(*b);
    // A looped position counts all passes and is reduced to an offset: 20,000,000 in passes of
    // 8,000,000 rests at 4,000,000. Without wrapping it is already below one pass after the
    // refresh.
    b->rest_units = b->wrap ? now % pass_units(*b) : now;
    b->playing = false;
    close_segment(*b);
}

void headless_sound_rewind(int buffer) {
    HeadlessSoundBuffer* b = find_buffer(buffer);
    if (!b) return;
    refresh(*b);
    b->rest_units = 0;
    // A playing buffer jumps to its start at once and keeps its looping; a stopped one starts
    // there at the next play.
    if (b->playing)
        restart_from(*b, 0, b->loop_flag, b->loop_flag ? MIX_UNLIMITED : pass_units(*b));
}

unsigned headless_sound_status(int buffer) {
    HeadlessSoundBuffer* b = find_buffer(buffer);
    if (!b) return 0;
    refresh(*b);
    if (!b->playing) return 0;
    return SOUND_PLAYING | (b->loop_flag ? SOUND_LOOPING : 0u);
}

void headless_sound_release(int buffer) {
    HeadlessSoundBuffer* b = find_buffer(buffer);
    if (!b) return;
    // Stopping first closes the captured stretch at the current time. The erase then moves later
    // buffers, so pointers to them go stale while ids stay good.
    headless_sound_stop(buffer);
    headless.sound_buffers.erase(headless.sound_buffers.begin() +
                                 (b - headless.sound_buffers.data()));
}

void headless_sound_started(int channel, const uint8_t* data, uint32_t length, int32_t rate,
                            bool loop) {
    headless.sounds.push_back(
        {headless.clock_ms, channel, length, rate, loop, sha256_hex(data, length)});
}

void headless_capture_samples(uint64_t first, size_t count, int16_t* out) {
    mix_segments(headless.capture, first, count, out);
}

namespace {

void put_le(std::FILE* f, uint32_t v, int bytes) {
    // Writes the low byte first whatever the byte order of the machine, as WAV requires.
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

}  // namespace

bool headless_write_wav(const std::string& path, uint32_t until_ms) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint64_t total = uint64_t{until_ms} * CAPTURE_RATE / 1000;
    // Two bytes a sample. The cap is even, so no sample is split, and leaves room for adding 36
    // below without overflowing 32 bits.
    const uint32_t data_bytes = static_cast<uint32_t>(std::min<uint64_t>(total * 2, 0xFFFFFFD0u));
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out the 8 bytes up to and including itself: 36 bytes of header remain
    // before the samples.
    put_le(f, 36 + data_bytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_le(f, 16, 4);
    put_le(f, 1, 2);  // PCM
    put_le(f, 1, 2);  // mono
    put_le(f, CAPTURE_RATE, 4);
    // Bytes a second, then bytes a sample frame and bits a sample; all three follow from 16-bit
    // mono and must change together.
    put_le(f, CAPTURE_RATE * 2, 4);
    put_le(f, 2, 2);
    put_le(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    put_le(f, data_bytes, 4);
    // Mixing in chunks keeps memory use the same however long the capture is.
    std::vector<int16_t> chunk(65536);
    std::vector<uint8_t> bytes(chunk.size() * 2);
    for (uint64_t done = 0; done < data_bytes / 2;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), data_bytes / 2 - done));
        headless_capture_samples(done, n, chunk.data());
        for (size_t i = 0; i < n; ++i) {
            // Going through unsigned gives the two's complement bytes: -2 becomes 0xFFFE and is
            // stored as FE FF.
            auto v = static_cast<uint16_t>(chunk[i]);
            bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        std::fwrite(bytes.data(), 1, 2 * n, f);
        done += n;
    }
    // The error flag stays set once a write fails, so one check covers them all, but it must be
    // read before the file is closed.
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}
