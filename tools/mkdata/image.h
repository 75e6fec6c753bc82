// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures as the pack builder paints them: floating-point RGBA images,
// coverage masks and 8-bit indexed images.  Nothing here touches Allegro, so
// every pixel is computed the same way on every build.
#ifndef MKDATA_IMAGE_H
#define MKDATA_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace art {

// A colour with straight (not premultiplied) alpha, every channel 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

Colour rgb(int r, int g, int b, float a = 1.0f);
Colour mix(const Colour& from, const Colour& to, float t);
// Multiplies the colour channels (not alpha): above 1 brightens.
Colour shade(const Colour& c, float k);
Colour with_alpha(const Colour& c, float a);
float clamp01(float v);
float smoothstep(float edge0, float edge1, float x);

// An RGBA picture.  Pixel (x, y) covers the square [x, x+1) x [y, y+1).
class Image {
public:
    Image(int w, int h, Colour fill = Colour{});

    int w() const { return w_; }
    int h() const { return h_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    const Colour& at(int x, int y) const { return px_[index(x, y)]; }
    void set(int x, int y, const Colour& c) { px_[index(x, y)] = c; }

    // Paints `c` over the pixel with `coverage` (0..1) of its area.
    void blend(int x, int y, const Colour& c, float coverage = 1.0f);
    // Paints `top` over this picture with its top-left corner at (dx, dy).
    void draw(const Image& top, int dx, int dy, float opacity = 1.0f);

    // Every pixel made fully opaque over `backdrop`.
    void flatten(const Colour& backdrop);

private:
    int index(int x, int y) const { return y * w_ + x; }
    int w_, h_;
    std::vector<Colour> px_;
};

// Per-pixel coverage 0..1, e.g. the shape of a line of text.
class Mask {
public:
    Mask(int w, int h) : w_(w), h_(h), v_(std::size_t(w) * std::size_t(h), 0.0f) {}

    int w() const { return w_; }
    int h() const { return h_; }
    // Outside the mask reads as 0.
    float at(int x, int y) const {
        return x < 0 || y < 0 || x >= w_ || y >= h_ ? 0.0f : v_[std::size_t(y) * w_ + x];
    }
    void set(int x, int y, float v) { v_[std::size_t(y) * w_ + x] = v; }
    // Keeps the larger of the old and the new value.
    void raise(int x, int y, float v);

    // The mask grown by `radius` pixels, with soft edges.
    Mask dilated(float radius) const;
    // A box blur of the given radius, applied three times (close to a
    // Gaussian).
    Mask blurred(int radius) const;
    // The mask shifted by (dx, dy) whole pixels.
    Mask shifted(int dx, int dy) const;
    // Resamples to a new size with independent x and y scales (area
    // average), for lettering stretched to fill a box.
    Mask resized(int new_w, int new_h) const;

private:
    int w_, h_;
    std::vector<float> v_;
};

// An 8-bit picture: palette indices, or alpha values.
struct Indexed {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    Indexed() = default;
    Indexed(int width, int height) : w(width), h(height), px(std::size_t(width) * std::size_t(height), 0) {}
    uint8_t at(int x, int y) const { return px[std::size_t(y) * w + x]; }
    void set(int x, int y, uint8_t v) { px[std::size_t(y) * w + x] = v; }
};

}  // namespace art

#endif
