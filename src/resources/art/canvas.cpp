/*
 * Draws antialiased pictures from functions of a point: a Shape tells whether a point lies inside,
 * a Paint gives the colour there. The builders return closures that own copies of their arguments,
 * so shapes can be nested through the operators and transforms. Points are tested only when a
 * Canvas fill samples them. The canvas keeps colour multiplied by alpha, and colour() divides it
 * out again on reading.
 */
#include "resources/art/canvas.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int SAMPLES = 4;  // per pixel and axis

}  // namespace

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Shape rect(double x0, double y0, double x1, double y1) {
    // Left and top edges are inside, right and bottom are not, so two rectangles sharing an edge
    // never both claim a point on it.
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

Shape disc(double cx, double cy, double r) {
    return ellipse(cx, cy, r, r);
}

Shape ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v < 1;
    };
}

Shape rounded_rect(double x0, double y0, double x1, double y1, double r) {
    // Two crossing bars leave out the four corner squares, and a disc of radius r rounds off each
    // one.
    return rect(x0 + r, y0, x1 - r, y1) | rect(x0, y0 + r, x1, y1 - r) | disc(x0 + r, y0 + r, r) |
           disc(x1 - r, y0 + r, r) | disc(x0 + r, y1 - r, r) | disc(x1 - r, y1 - r, r);
}

Shape polygon(std::vector<std::pair<double, double>> points) {
    return [p = std::move(points)](double x, double y) {
        bool in = false;
        // Even-odd rule: each edge crossed to the right of the point flips the answer. Horizontal
        // edges fail the first test, so yj - yi is never 0 in the division.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            auto [xi, yi] = p[i];
            auto [xj, yj] = p[j];
            if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) in = !in;
        }
        return in;
    };
}

Shape operator|(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) || b(x, y); };
}

Shape operator&(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && b(x, y); };
}

Shape operator-(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && !b(x, y); };
}

Shape translate(Shape s, double dx, double dy) {
    return [s = std::move(s), dx, dy](double x, double y) { return s(x - dx, y - dy); };
}

Shape scale(Shape s, double k) {
    // Scales about the origin, not the shape's centre, so a shape placed elsewhere also moves.
    return [s = std::move(s), k](double x, double y) { return s(x / k, y / k); };
}

Paint solid(Rgb c) {
    return [c](double, double) { return c; };
}

// Projects the point on the line from (x0, y0) to (x1, y1), giving 0 at the start and 1 at the
// end. The two ends must differ, and stops must be non-empty and in rising order. Outside the
// stops the end colours continue; two stops at the same place make a hard step.
Paint linear(double x0, double y0, double x1, double y1, std::vector<Stop> stops) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    return [=, s = std::move(stops)](double x, double y) {
        double t = ((x - x0) * dx + (y - y0) * dy) / len2;
        if (t <= s.front().at) return s.front().colour;
        for (size_t i = 1; i < s.size(); ++i) {
            if (t < s[i].at) {
                return mix(s[i - 1].colour, s[i].colour,
                           (t - s[i - 1].at) / (s[i].at - s[i - 1].at));
            }
        }
        return s.back().colour;
    };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * height) {}

void Canvas::fill(const Paint& paint) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Rgb c = paint(x + 0.5, y + 0.5);
            px_[index(x, y)] = {c.r, c.g, c.b, 1};
        }
    }
}

// Only pixels inside box are tested, so any part of the shape beyond it is not drawn; x1 and y1
// are exclusive.
void Canvas::fill(const Shape& shape, const Paint& paint, Box box, double opacity) {
    const int x0 = std::max(box.x0, 0), x1 = std::min(box.x1, width_);
    const int y0 = std::max(box.y0, 0), y1 = std::min(box.y1, height_);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int j = 0; j < SAMPLES; ++j) {
                for (int i = 0; i < SAMPLES; ++i) {
                    hits += shape(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES);
                }
            }
            if (hits == 0) continue;
            // Coverage is the share of the 16 sample points inside the shape: 8 hits at opacity
            // 0.5 give a = 0.25.
            const double a = opacity * hits / (SAMPLES * SAMPLES);
            const Rgb c = paint(x + 0.5, y + 0.5);
            Pixel& p = px_[index(x, y)];
            // Source-over blending on premultiplied values: a red of 1 at a = 0.5 on an empty
            // pixel stores r = 0.5 and alpha 0.5, which colour() turns back into 1.
            p = {c.r * a + p.r * (1 - a), c.g * a + p.g * (1 - a), c.b * a + p.b * (1 - a),
                 a + p.a * (1 - a)};
        }
    }
}

Rgb Canvas::colour(int x, int y) const {
    const Pixel& p = px_[index(x, y)];
    // An untouched pixel has no alpha to divide by.
    if (p.a <= 0) return {};
    return {p.r / p.a, p.g / p.a, p.b / p.a};
}
