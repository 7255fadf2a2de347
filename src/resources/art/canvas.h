// A true-colour drawing surface for the built-in art: shapes given as
// inside-tests, filled with a paint and smoothed by sampling each pixel on a
// 4 x 4 grid, composited with "over" (colours kept premultiplied by alpha).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// 0xRRGGBB to a colour.
constexpr Rgb rgb(uint32_t hex) {
    return {static_cast<double>(hex >> 16 & 0xFF), static_cast<double>(hex >> 8 & 0xFF),
            static_cast<double>(hex & 0xFF)};
}

Rgb mix(Rgb a, Rgb b, double t);

// Whether the point (x, y) lies inside; pixel (i, j) covers [i, i + 1) x [j, j + 1).
using Shape = std::function<bool(double x, double y)>;
using Paint = std::function<Rgb(double x, double y)>;

Shape rect(double x0, double y0, double x1, double y1);
Shape disc(double cx, double cy, double r);
Shape ellipse(double cx, double cy, double rx, double ry);
Shape rounded_rect(double x0, double y0, double x1, double y1, double r);
// Any simple polygon (even-odd rule).
Shape polygon(std::vector<std::pair<double, double>> points);
Shape operator|(Shape a, Shape b);
Shape operator&(Shape a, Shape b);
Shape operator-(Shape a, Shape b);
Shape translate(Shape s, double dx, double dy);
// The shape drawn `k` times as large about the origin.
Shape scale(Shape s, double k);

Paint solid(Rgb c);
// Colour stops (position, colour) along the line from (x0, y0) to (x1, y1);
// positions ascend from 0 to 1 and the ends extend.
struct Stop {
    double at;
    Rgb colour;
};
Paint linear(double x0, double y0, double x1, double y1, std::vector<Stop> stops);

// Pixel box [x0, x1) x [y0, y1), clipped to the canvas when drawn.
struct Box {
    int x0, y0, x1, y1;
};

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Covers every pixel with the paint, opaque.
    void fill(const Paint& paint);
    // Paints the shape's part of `box` over what is there, `opacity` 0..1.
    void fill(const Shape& shape, const Paint& paint, Box box, double opacity = 1);

    // Colour 0..255 per channel (unpremultiplied) and alpha 0..1 of a pixel.
    Rgb colour(int x, int y) const;
    double alpha(int x, int y) const { return px_[index(x, y)].a; }

private:
    struct Pixel {
        double r = 0, g = 0, b = 0, a = 0;  // premultiplied
    };
    size_t index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

    int width_, height_;
    std::vector<Pixel> px_;
};
