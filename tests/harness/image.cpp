// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel access, comparison and PNG writing for screenshots.
#include "harness/image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace harness {

// Pixels lie row by row in one vector, so the same buffer serves single reads and writes through
// index, which checks bounds, and the PNG writer, which takes it as it is. That hand-over works
// only while Rgb is exactly three bytes. The comparison and block helpers go through at, so a
// wrong coordinate throws instead of reading a neighbouring row.
static_assert(sizeof(Rgb) == 3, "pixels are handed to libpng as packed RGB rows");

std::ostream& operator<<(std::ostream& out, Rgb colour) {
    // "#ff0080" is seven characters; with the terminating null it fills the buffer exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return out << text;
}

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

std::size_t Image::index(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside a " + std::to_string(width_) + "x" +
                                std::to_string(height_) + " image");
    // At width 640, (3, 2) gives 2 * 640 + 3 = 1283.
    return static_cast<std::size_t>(y) * width_ + x;
}

std::size_t count_differing_pixels(const Image& a, const Image& b) {
    // Returning here also keeps b.at from throwing below. 640x480 against 320x600 counts 640 * 600
    // = 384000.
    if (a.width() != b.width() || a.height() != b.height())
        return static_cast<std::size_t>(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    std::size_t count = 0;
    for (int y = 0; y < a.height(); y++)
        for (int x = 0; x < a.width(); x++)
            if (a.at(x, y) != b.at(x, y)) count++;
    return count;
}

void Image::save_png(const std::string& path) const {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width_);
    png.height = static_cast<png_uint_32>(height_);
    png.format = PNG_FORMAT_RGB;
    // The stride of 0 tells libpng that rows follow each other without gaps.
    if (!png_image_write_to_file(&png, path.c_str(), 0, pixels_.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + png.message);
}

Image shrunk(const Image& big, int factor) {
    // Division drops an incomplete block: 1285 wide at factor 2 gives 642.
    Image small(big.width() / factor, big.height() / factor);
    for (int y = 0; y < small.height(); y++)
        for (int x = 0; x < small.width(); x++) small.set(x, y, big.at(x * factor, y * factor));
    return small;
}

std::size_t count_uneven_blocks(const Image& big, int factor) {
    std::size_t uneven = 0;
    // Incomplete blocks at the right and bottom are skipped. The factor must be at least 1, or the
    // loops never advance.
    for (int top = 0; top + factor <= big.height(); top += factor)
        for (int left = 0; left + factor <= big.width(); left += factor) {
            bool even = true;
            for (int y = top; y < top + factor && even; y++)
                for (int x = left; x < left + factor && even; x++) even = big.at(x, y) == big.at(left, top);
            if (!even) uneven++;
        }
    return uneven;
}

}  // namespace harness
