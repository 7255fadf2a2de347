/*
 * Finds pictures and palettes in the built-in containers and shows one of them as the title of the
 * idle window. A lookup walks the entries from the start, since each can be located only by
 * stepping over those before it. The picture is decoded by pointing the shared frame buffer at a
 * private bitmap for a moment. `show_title` runs on each repaint while no script runs, so its
 * choice is kept in `titles`.
 */
#include "shell/titles.h"

#include <algorithm>

#include "config/settings.h"
#include "interpreter/expressions.h"
#include "picture/cg.h"
#include "picture/frame_buffer.h"
#include "platform/platform.h"
#include "resources/resources.h"

TitleState titles;

namespace {

constexpr size_t HEADER_BYTES = 40;
constexpr int TITLE_WIDTH = 320;
constexpr int TITLE_HEIGHT = 240;

// Reads little-endian numbers inside the resource, never past its end.
struct Reader {
    std::span<const uint8_t> data;
    size_t pos = 0;

    bool skip(size_t n) {
        // Comparing with what is left, instead of adding to `pos`, cannot overflow. It relies on
        // `pos` never passing the end, which each method here keeps by moving only after its
        // check.
        if (n > data.size() - pos) return false;
        pos += n;
        return true;
    }
    bool u8(uint8_t& v) {
        if (pos >= data.size()) return false;
        v = data[pos++];
        return true;
    }
    bool u16(uint16_t& v) {
        if (data.size() - pos < 2) return false;
        v = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return true;
    }
};

}  // namespace

const uint8_t* nak_find_entry(std::string_view name, int kind, int n, uint16_t* first,
                              uint16_t* length, size_t* size) {
    return nak_find_in(find_resource(name), kind, n, first, length, size);
}

const uint8_t* nak_find_in(std::span<const uint8_t> data, int kind, int n, uint16_t* first,
                           uint16_t* length, size_t* size) {
    // An empty span fails here too, so nothing below reads without data.
    if (data.size() < 3 || data[0] != 'N' || data[1] != 'A' || data[2] != 'K') return nullptr;
    Reader in{data};
    uint16_t w;
    // The entries start after the header, a 16-bit length and that many bytes: with a length of 6
    // the first one is at 40 + 2 + 6 = 48.
    if (!in.skip(HEADER_BYTES) || !in.u16(w) || !in.skip(w)) return nullptr;
    int seen = 0;
    // Each round consumes at least the type byte, so the walk ends at a match, at an unknown type
    // or at the end of the data.
    for (;;) {
        uint8_t type;
        if (!in.u8(type)) return nullptr;
        if (type >= 1 && type <= 3) {
            uint16_t a, b;
            if (!in.u16(a) || !in.u16(b) || !in.skip(8 + size_t{a})) return nullptr;
            // `seen` advances only for entries of the wanted kind, because the kind is tested
            // first.
            if (kind != 0 && seen++ == n) {
                // The stated length is cut to what is there: 5000 with 1200 bytes left gives 1200.
                if (size) *size = std::min<size_t>(b, data.size() - in.pos);
                return data.data() + in.pos;
            }
            if (!in.skip(b)) return nullptr;
        } else if (type == 0) {
            uint16_t x, f, d;
            if (!in.u16(x) || !in.u16(f) || !in.u16(d) || !in.skip(x)) return nullptr;
            if (kind == 0 && seen++ == n) {
                if (first) *first = f;
                if (length) *length = d;
                // Unlike a picture's size this is not the stated length `d`, so a reader may go
                // past the entry up to the end of the resource.
                if (size) *size = data.size() - in.pos;
                return data.data() + in.pos;
            }
            if (!in.skip(d)) return nullptr;
        } else {
            // An unknown type has no known length, so nothing after it can be reached.
            return nullptr;
        }
    }
}

bool make_title_palette(std::string_view name, int n, std::array<Rgb, 256>* colours) {
    size_t size = 0;
    const uint8_t* p = nak_find_entry(name, 0, n, nullptr, nullptr, &size);
    if (!p) return false;
    // 768 bytes whatever the entry says; what the resource lacks reads as 0.
    auto byte = [&](size_t i) -> uint8_t { return i < size ? p[i] : 0; };
    for (size_t i = 0; i < 256; ++i)
        (*colours)[i] = Rgb{byte(3 * i), byte(3 * i + 1), byte(3 * i + 2)};
    return true;
}

bool make_title_bitmap(std::string_view picture_name, int picture_n, std::string_view palette_name,
                       int palette_n, std::array<uint8_t, 640 * 240>* pixels,
                       std::array<Rgb, 256>* colours) {
    size_t picture_size = 0;
    const uint8_t* picture =
        nak_find_entry(picture_name, 1, picture_n, nullptr, nullptr, &picture_size);
    // Both entries are checked before anything is drawn; on failure the pixels and the frame
    // buffer are untouched.
    if (!picture || !make_title_palette(palette_name, palette_n, colours)) return false;
    // The caller reuses its bitmap, so pixels the decoder does not write would otherwise keep an
    // earlier picture.
    pixels->fill(0);
    uint8_t* saved = frame_buffer;
    const uint32_t saved_bytes = frame_buffer_bytes;
    // `cg_decode` draws into the global frame buffer, so address and size are swapped together and
    // must both be restored before returning.
    frame_buffer = pixels->data();
    frame_buffer_bytes = static_cast<uint32_t>(pixels->size());
    cg_decode(0, 0, picture, picture_size);
    frame_buffer = saved;
    frame_buffer_bytes = saved_bytes;
    return true;
}

void show_title() {
    // A choice stands until MENUTYPE changes. Whether one was made is told by
    // the index, not by the MENUTYPE it was made for: that may be -1 itself.
    if (titles.title_index != -1 && titles.title_choice_shown != settings.MENUTYPE) {
        titles.title_palette = false;
        titles.title_index = -1;
    }
    if (titles.title_index == -1) {
        titles.title_choice_shown = settings.MENUTYPE;
        // MENUTYPE 1 gives index 0 and 2 gives index 1; any other value draws at random, once per
        // choice, so repaints do not switch pictures.
        titles.title_index = settings.MENUTYPE == 1   ? 0
                             : settings.MENUTYPE == 2 ? 1
                                                      : static_cast<int>(random(2));
        titles.title_palette =
            make_title_palette(TITLE_RESOURCES[titles.title_index], 0, &titles.title_colours);
    }
    const std::string_view name = TITLE_RESOURCES[titles.title_index];
    // Static because 640 * 240 = 153600 bytes is a lot for the stack; the contents are rebuilt on
    // each call.
    static std::array<uint8_t, 640 * 240> pixels;
    std::array<Rgb, 256> colours;
    if (make_title_bitmap(name, 0, name, 0, &pixels, &colours)) {
        // Rows are 640 bytes apart, but only the left 320 columns are copied.
        platform->blit_indexed(pixels.data(), 640, TITLE_HEIGHT, colours.data(), 0, 0, TITLE_WIDTH,
                               TITLE_HEIGHT, 0, 0, TITLE_WIDTH, TITLE_HEIGHT);
    }
    platform->show_frame(FrameKind::PAINT);
}
