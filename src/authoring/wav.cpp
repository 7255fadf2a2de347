/*
 * Turns WAV bytes into 8-bit mono samples and back, and changes their rate. Reading finds the
 * chunks, checks the format, brings every channel's sample to the range -1..1, averages each frame
 * and only then rounds to a byte, so precision is lost just once. Resampling takes its length from
 * resampled_count, so a caller can learn the size before making the samples. The functions share
 * no state.
 */
#include "authoring/wav.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Reads a little-endian number of up to four bytes, last byte first: 0x34 0x12 gives 0x1234.
uint32_t le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

// One sample of `bits` at `p` as a value in -1..1.
double sample_value(const uint8_t* p, int bits, bool is_float) {
    if (is_float) {
        float f;
        uint32_t v = le(p, 4);
        std::memcpy(&f, &v, 4);
        // NaN and infinities become silence, since one of them would spoil the mean of its whole
        // frame.
        return std::isfinite(f) ? std::fmax(-1.0, std::fmin(1.0, f)) : 0.0;
    }
    // 8-bit WAV samples are unsigned around 128; the wider ones below are signed.
    if (bits == 8) return (int(p[0]) - 128) / 128.0;
    uint32_t v = le(p, bits / 8);
    // Moves the sample's sign bit to bit 31 and back to extend it: 24-bit 0xFFFFFF is shifted to
    // 0xFFFFFF00 and then to -1.
    int shift = 32 - bits;
    int32_t s = static_cast<int32_t>(v << shift) >> shift;
    return s / std::ldexp(1.0, bits - 1);
}

uint8_t to_unsigned8(double v) {
    // 0 gives 128 and -1 gives 0, but 1 gives 256, which is why the upper clamp is needed.
    long q = std::lround(v * 128.0) + 128;
    return static_cast<uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
}

}  // namespace

MonoSound read_wav(const std::vector<uint8_t>& file, uint64_t max_samples) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        throw std::runtime_error("not a RIFF WAVE file");
    }
    const uint8_t* fmt = nullptr;
    uint32_t fmt_size = 0;
    const uint8_t* data = nullptr;
    uint32_t data_size = 0;
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        uint32_t size = le(&file[pos + 4], 4);
        const uint8_t* body = &file[pos + 8];
        // A chunk that claims more than the file holds is cut to what is there, so a truncated
        // recording still yields its samples. If a chunk name repeats, the last one counts.
        uint32_t avail = static_cast<uint32_t>(std::min<size_t>(size, file.size() - pos - 8));
        if (std::memcmp(&file[pos], "fmt ", 4) == 0) {
            fmt = body;
            fmt_size = avail;
        } else if (std::memcmp(&file[pos], "data", 4) == 0) {
            data = body;
            data_size = avail;
        }
        // Chunks start at even distances: an odd size is followed by a pad byte that the size does
        // not count.
        pos += 8 + uint64_t{size} + (size & 1);  // in 64 bits: a huge size must not wrap to 0
    }
    if (!fmt || fmt_size < 16) throw std::runtime_error("no fmt chunk");
    if (!data) throw std::runtime_error("no data chunk");
    uint32_t format = le(fmt, 2);
    uint32_t channels = le(fmt + 2, 2);
    uint32_t rate = le(fmt + 4, 4);
    uint32_t bits = le(fmt + 14, 2);
    if (format == 0xFFFE && fmt_size >= 26) format = le(fmt + 24, 2);  // extensible
    bool is_float = format == 3;
    if (format != 1 && !(is_float && bits == 32)) {
        throw std::runtime_error("not PCM (format " + std::to_string(format) + ")");
    }
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw std::runtime_error(std::to_string(bits) + "-bit samples are not supported");
    }
    if (channels == 0 || rate == 0) throw std::runtime_error("no channels or no rate");
    uint32_t frame = channels * (bits / 8);
    MonoSound out;
    out.rate = rate;
    // The division drops an incomplete last frame, so the loop below never reads past the data.
    uint32_t frames = data_size / frame;
    if (frames > max_samples) {
        throw std::runtime_error(std::to_string(frames) + " samples; at most " +
                                 std::to_string(max_samples) + " fit");
    }
    out.samples.reserve(frames);
    for (uint32_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (uint32_t c = 0; c < channels; ++c) {
            sum += sample_value(data + f * frame + c * (bits / 8), bits, is_float);
        }
        out.samples.push_back(to_unsigned8(sum / channels));
    }
    return out;
}

uint64_t resampled_count(const MonoSound& sound, uint32_t rate) {
    if (rate == 0 || rate == sound.rate || sound.samples.empty()) return sound.samples.size();
    // Rounds to the nearest count: 3 samples going from rate 4 to rate 2 give (6 + 2) / 4 = 2. A
    // sound that is not empty keeps at least one sample.
    uint64_t count = (uint64_t(sound.samples.size()) * rate + sound.rate / 2) / sound.rate;
    return count == 0 ? 1 : count;
}

MonoSound resample(const MonoSound& sound, uint32_t rate) {
    if (rate == 0 || rate == sound.rate || sound.samples.empty()) {
        MonoSound same = sound;
        // Rate 0 means "leave the rate as it is"; an empty sound still takes on the new rate.
        if (rate) same.rate = rate;
        return same;
    }
    MonoSound out;
    out.rate = rate;
    const uint64_t count = resampled_count(sound, rate);
    out.samples.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        // Place of output sample `i` in the source. Doubling the rate of 5 samples, i = 9 falls at
        // 4.5, between samples 4 and 5; the clamps below turn the missing 5 into 4, so the last
        // value is held.
        double at = double(i) * sound.rate / rate;
        size_t k = static_cast<size_t>(at);
        double t = at - k;
        double a = sound.samples[std::min(k, sound.samples.size() - 1)];
        double b = sound.samples[std::min(k + 1, sound.samples.size() - 1)];
        out.samples.push_back(static_cast<uint8_t>(std::lround(a + (b - a) * t)));
    }
    return out;
}

std::vector<uint8_t> write_wav(const MonoSound& sound) {
    uint32_t n = static_cast<uint32_t>(sound.samples.size());
    std::vector<uint8_t> out;
    out.reserve(44 + size_t(n) + 1);
    auto tag = [&out](const char(&t)[5]) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // 36 is 4 for "WAVE", 24 for the fmt chunk and 8 for the data header. With 5 samples this is
    // 42, pad byte included, whereas the data size below stays 5.
    put(out, 36 + n + (n & 1), 4);
    tag("WAVE");
    tag("fmt ");
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, 1, 2);  // mono
    put(out, sound.rate, 4);
    put(out, sound.rate, 4);  // bytes per second
    put(out, 1, 2);           // block align
    put(out, 8, 2);
    tag("data");
    put(out, n, 4);
    out.insert(out.end(), sound.samples.begin(), sound.samples.end());
    if (n & 1) out.push_back(0);
    return out;
}
