// SPDX-License-Identifier: GPL-3.0-or-later
// An RGB picture of the game's window, as a test reads it and as a person
// looks at it (PNG).
#ifndef QUARVELIN_HARNESS_IMAGE_H
#define QUARVELIN_HARNESS_IMAGE_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace harness {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};

// "#rrggbb", so that failed comparisons read well.
std::ostream& operator<<(std::ostream& out, Rgb colour);

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgb fill = kBlack);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }

    Rgb at(int x, int y) const { return pixels_[index(x, y)]; }
    void set(int x, int y, Rgb colour) { pixels_[index(x, y)] = colour; }

    // Throws when the file cannot be written.
    void save_png(const std::string& path) const;

private:
    std::size_t index(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
};

// How many pixels differ; images of different sizes differ everywhere.
std::size_t count_differing_pixels(const Image& a, const Image& b);

// A picture enlarged `factor` times, taken back to its own size: each
// factor x factor block gives its top-left pixel.
Image shrunk(const Image& big, int factor);
// How many factor x factor blocks of `big` hold more than one colour: none
// when it is a picture enlarged pixel for pixel.
std::size_t count_uneven_blocks(const Image& big, int factor);

}  // namespace harness

#endif
