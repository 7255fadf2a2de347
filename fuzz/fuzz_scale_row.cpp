// Stepped row copies with arbitrary steps, counts, keys and placements, in
// every implementation, against the byte-by-byte accumulator. The source
// sits in an allocation of exactly the bytes the row reads, so any read
// outside them shows; the destination has guard bytes on both sides. With
// the overlap flag, source and destination share one buffer. With the rows
// flag, a job of several rows (source rows, pitches and destination taken
// from the input) goes through scale_rows against the same rows done one by
// one in order.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture/scale_row.h"

namespace {

void reference(const uint8_t* s, uint8_t* dst, uint32_t count, uint32_t frac, int32_t whole,
               bool keyed, uint8_t key) {
    uint32_t acc = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (!keyed || *s != key) dst[k] = *s;
        acc += frac & 0xFFFF;
        s += whole + (acc > 0xFFFF ? 1 : 0);
        acc &= 0xFFFF;
    }
}

// The implementation under test: portable, 32-byte or 64-byte blocks.
enum Form { PORTABLE, WIDE, X512 };

void run(Form form, const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t frac, int32_t whole,
         bool keyed, uint32_t key) {
    if (keyed)
        (form == X512   ? scale_row_keyed_x512
         : form == WIDE ? scale_row_keyed_wide
                        : scale_row_keyed_portable)(src, dst, count, frac, whole, key);
    else
        (form == X512   ? scale_row_x512
         : form == WIDE ? scale_row_wide
                        : scale_row_portable)(src, dst, count, frac, whole);
}

// Rows mode. Bytes: rows (1..16), source pitch and destination pitch
// (signed, in units of 8 bytes, or the count for the destination), the
// destination's place (signed, 8-byte units from the first source row, or
// a buffer of its own), then one source row number (-8..7) per row.
void run_rows(Form form, bool keyed, uint8_t key, uint32_t count, uint32_t frac, int32_t whole,
              bool together, const uint8_t* data, size_t size) {
    if (size < 4) return;
    const uint32_t rows = data[0] % 16 + 1;
    const intptr_t src_pitch = static_cast<intptr_t>(static_cast<int8_t>(data[1])) * 8;
    const int8_t dp = static_cast<int8_t>(data[2]);
    const intptr_t dst_pitch = dp == -128 ? static_cast<intptr_t>(count) : dp * 8;
    const int64_t place = static_cast<int64_t>(static_cast<int8_t>(data[3])) * 8;
    data += 4;
    size -= 4;
    std::vector<int32_t> src_rows(rows);
    for (uint32_t i = 0; i < rows; ++i)
        src_rows[i] = i < size ? static_cast<int32_t>(data[i] % 16) - 8 : static_cast<int32_t>(i);
    const int64_t step = static_cast<int64_t>(whole) * 65536 + frac;
    const int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;
    // Every byte read, relative to the first source row.
    int64_t read_lo = INT64_MAX, read_hi = INT64_MIN;
    for (int32_t r : src_rows) {
        read_lo = std::min(read_lo, r * src_pitch + std::min<int64_t>(last, 0));
        read_hi = std::max(read_hi, r * src_pitch + std::max<int64_t>(last, 0));
    }
    const int64_t rows_span = static_cast<int64_t>(rows - 1) * dst_pitch;
    const int64_t write_lo = std::min<int64_t>(0, rows_span);
    const int64_t write_hi = std::max<int64_t>(0, rows_span) + count - 1;
    auto fill = [&](std::vector<uint8_t>& v) {
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7 + (i >> 5));
    };
    const ScaleRowsFn plain = form == X512   ? scale_rows_x512
                              : form == WIDE ? scale_rows_wide
                                             : scale_rows_portable;
    const ScaleRowsKeyedFn with_key = form == X512   ? scale_rows_keyed_x512
                                      : form == WIDE ? scale_rows_keyed_wide
                                                     : scale_rows_keyed_portable;
    auto job_at = [&](const uint8_t* src, uint8_t* dst) {
        return ScaleRows{src, src_pitch, src_rows.data(), dst, dst_pitch, rows, count, frac, whole};
    };
    auto reference_rows = [&](const uint8_t* src, uint8_t* dst) {
        for (uint32_t i = 0; i < rows; ++i)
            reference(src + src_rows[i] * src_pitch, dst + static_cast<intptr_t>(i) * dst_pitch,
                      count, frac, whole, keyed, key);
    };
    if (together) {
        // One buffer holding the reads and the writes, the destination
        // `place` bytes from the first source row.
        const int64_t lo = std::min(read_lo, place + write_lo);
        const int64_t hi = std::max(read_hi, place + write_hi);
        std::vector<uint8_t> buf(static_cast<size_t>(hi - lo + 1)), want;
        fill(buf);
        want = buf;
        const ScaleRows job = job_at(buf.data() - lo, buf.data() - lo + place);
        keyed ? with_key(job, key) : plain(job);
        reference_rows(want.data() - lo, want.data() - lo + place);
        if (buf != want) __builtin_trap();
        return;
    }
    std::vector<uint8_t> source(static_cast<size_t>(read_hi - read_lo + 1));
    fill(source);
    const size_t guard = 64;
    std::vector<uint8_t> out(static_cast<size_t>(write_hi - write_lo + 1) + 2 * guard, 0xA5);
    std::vector<uint8_t> want = out;
    const ScaleRows job = job_at(source.data() - read_lo, out.data() + guard - write_lo);
    keyed ? with_key(job, key) : plain(job);
    reference_rows(source.data() - read_lo, want.data() + guard - write_lo);
    if (out != want) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    // Bytes 0-1: fraction; 2: whole part (-4..3); 3-4: count (1..4200);
    // 5: key; 6: flags (keyed, wide, overlap, rows, 64-byte blocks with wide); 7: overlap
    // shift.
    const uint32_t frac = data[0] | (data[1] << 8);
    const int32_t whole = static_cast<int32_t>(data[2] % 8) - 4;
    const uint32_t count = (data[3] | (data[4] << 8)) % 4200 + 1;
    const uint8_t key = data[5];
    const bool keyed = data[6] & 1, overlap = data[6] & 4, rows = data[6] & 8;
    const Form form = !(data[6] & 2) || !scale_row_wide_available()  ? PORTABLE
                      : (data[6] & 16) && scale_row_x512_available() ? X512
                                                                     : WIDE;
    const int32_t shift = static_cast<int8_t>(data[7]);
    data += 8;
    size -= 8;
    if (rows) {
        run_rows(form, keyed, key, count % 1400 + 1, frac, whole, overlap, data, size);
        return 0;
    }
    auto fill = [&](std::vector<uint8_t>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = size ? data[i % size] : static_cast<uint8_t>(i * 7);
    };
    const int64_t step = static_cast<int64_t>(whole) * 65536 + frac;
    const int64_t last = (static_cast<int64_t>(count - 1) * step) >> 16;
    const size_t span = static_cast<size_t>(last < 0 ? -last : last) + 1;
    if (overlap) {
        // One buffer: the row's source bytes in the middle, the destination
        // starting `shift` * 8 bytes from the first byte read.
        const size_t margin = count + 2048;
        std::vector<uint8_t> buf(span + 2 * margin), want;
        fill(buf);
        want = buf;
        const size_t s = margin + (last < 0 ? span - 1 : 0);
        const size_t d = static_cast<size_t>(static_cast<int64_t>(s) + shift * 8);
        run(form, buf.data() + s, buf.data() + d, count, frac, whole, keyed, key);
        reference(want.data() + s, want.data() + d, count, frac, whole, keyed, key);
        if (buf != want) __builtin_trap();
        return 0;
    }
    std::vector<uint8_t> source(span);
    fill(source);
    const uint8_t* src = source.data() + (last < 0 ? span - 1 : 0);
    const size_t guard = 64;
    std::vector<uint8_t> out(count + 2 * guard, 0xA5), want(out);
    run(form, src, out.data() + guard, count, frac, whole, keyed, key);
    reference(src, want.data() + guard, count, frac, whole, keyed, key);
    if (out != want) __builtin_trap();
    return 0;
}
