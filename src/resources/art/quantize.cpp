/*
 * Reduces a canvas to indexed colour in two passes over its pixels. The first rounds and counts
 * the colours; the counted list, without black, is split by median cut into at most 255 boxes,
 * whose means become the palette behind a fixed black entry. The second pass looks up the nearest
 * entry for each pixel. Ties in the sorts are broken by the packed colour, so the result does not
 * depend on the order in which the hash map yields its entries.
 */
#include "resources/art/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

using Colour = std::array<int, 3>;

struct Counted {
    Colour c;
    uint32_t count;
};

// Packs a colour as 0xRRGGBB, unique as long as each channel is 0..255, which rounded() ensures.
uint32_t key(const Colour& c) {
    return c[0] << 16 | c[1] << 8 | c[2];
}

Colour rounded(Rgb v) {
    auto channel = [](double x) { return static_cast<int>(std::clamp(std::lround(x), 0L, 255L)); };
    return {channel(v.r), channel(v.g), channel(v.b)};
}

// A box of the median cut: colours [begin, end) of the list.
struct Box {
    size_t begin, end;
    double error = 0;  // count-weighted squared distance from the mean
    int axis = 0;      // the channel of widest spread
    Colour mean{};
};

// The range must not be empty, as the sums are divided by n. A channel's spread is the sum of
// squares less the squared sum over n: values 10 and 20, once each, give 500 - 900 / 2 = 50, that
// is 5 * 5 twice.
Box make_box(const std::vector<Counted>& list, size_t begin, size_t end) {
    Box b{begin, end};
    std::array<double, 3> sum{}, sq{};
    double n = 0;
    for (size_t i = begin; i < end; ++i) {
        for (int k = 0; k < 3; ++k) {
            sum[k] += double(list[i].c[k]) * list[i].count;
            sq[k] += double(list[i].c[k]) * list[i].c[k] * list[i].count;
        }
        n += list[i].count;
    }
    double widest = -1;
    for (int k = 0; k < 3; ++k) {
        const double spread = sq[k] - sum[k] * sum[k] / n;
        b.error += spread;
        if (spread > widest) widest = spread, b.axis = k;
        b.mean[k] = static_cast<int>(std::lround(sum[k] / n));
    }
    return b;
}

// Boxes are adjoining ranges of one list, so sorting inside a box leaves the others intact. The
// list is taken by value because it is reordered.
std::vector<Colour> median_cut(std::vector<Counted> list, size_t entries) {
    std::vector<Box> boxes;
    if (!list.empty()) boxes.push_back(make_box(list, 0, list.size()));
    while (boxes.size() < entries) {
        // A box of a single colour ranks as -1, below those that can still be split, so it comes
        // out on top only when there is nothing left to split.
        auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return (a.end - a.begin > 1 ? a.error : -1) < (b.end - b.begin > 1 ? b.error : -1);
        });
        // An empty list gives no boxes, and max_element then returns end().
        if (worst == boxes.end() || worst->end - worst->begin < 2) break;
        // A copy, because *worst is overwritten with the left half before b.end is read for the
        // right one.
        const Box b = *worst;
        std::sort(
            list.begin() + b.begin, list.begin() + b.end, [&](const Counted& x, const Counted& y) {
                return x.c[b.axis] != y.c[b.axis] ? x.c[b.axis] < y.c[b.axis] : key(x.c) < key(y.c);
            });
        uint64_t total = 0, half = 0;
        for (size_t i = b.begin; i < b.end; ++i) total += list[i].count;
        size_t cut = b.begin + 1;
        // Cuts after the colour at which the running count reaches half: counts 1, 5, 2 total 8,
        // and 2 * 6 >= 8 cuts after the second. Stopping short of the last colour keeps the right
        // half from being empty.
        for (size_t i = b.begin; i + 1 < b.end; ++i) {
            half += list[i].count;
            cut = i + 1;
            if (2 * half >= total) break;
        }
        *worst = make_box(list, b.begin, cut);
        boxes.push_back(make_box(list, cut, b.end));
    }
    std::vector<Colour> out;
    for (const Box& b : boxes) out.push_back(b.mean);
    return out;
}

double brightness(const Colour& c) {
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

int distance(const Colour& a, const Colour& b) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

}  // namespace

IndexedImage quantize(const Canvas& canvas) {
    IndexedImage image;
    image.width = canvas.width();
    image.height = canvas.height();
    image.colours = 256;

    std::vector<Colour> pixels;
    std::unordered_map<uint32_t, uint32_t> counts;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            pixels.push_back(rounded(canvas.colour(x, y)));
            ++counts[key(pixels.back())];
        }
    }
    std::vector<Counted> list;
    for (auto [k, n] : counts) {
        if (k != 0) list.push_back({Colour{int(k >> 16), int(k >> 8 & 0xFF), int(k & 0xFF)}, n});
    }
    std::sort(list.begin(), list.end(),
              [](const Counted& a, const Counted& b) { return key(a.c) < key(b.c); });

    // 255 and not 256, as black is put in front afterwards.
    std::vector<Colour> entries = median_cut(std::move(list), 255);
    std::sort(entries.begin(), entries.end(), [](const Colour& a, const Colour& b) {
        return brightness(a) != brightness(b) ? brightness(a) < brightness(b) : key(a) < key(b);
    });
    entries.insert(entries.begin(), Colour{0, 0, 0});
    for (size_t i = 0; i < entries.size(); ++i) {
        for (int k = 0; k < 3; ++k) image.palette[i * 3 + k] = static_cast<uint8_t>(entries[i][k]);
    }

    // Remembers the answer for each distinct colour, so the palette is searched once per colour
    // and not once per pixel. The search starts from entry 0 and moves only to a strictly nearer
    // one, so black stays at 0 and ties go to the lower index.
    std::unordered_map<uint32_t, uint8_t> nearest;
    for (const Colour& c : pixels) {
        auto [it, added] = nearest.try_emplace(key(c), 0);
        if (added) {
            for (size_t i = 1; i < entries.size(); ++i) {
                if (distance(c, entries[i]) < distance(c, entries[it->second])) {
                    it->second = static_cast<uint8_t>(i);
                }
            }
        }
        image.pixels.push_back(it->second);
    }
    return image;
}
