// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering rendered with FreeType from the typefaces of Debian's font
// packages (fonts-dejavu-core, fonts-urw-base35).
#ifndef MKDATA_TEXT_H
#define MKDATA_TEXT_H

#include "image.h"

#include <memory>
#include <string>

namespace art {

// One character, hinted for crisp small text.
struct Glyph {
    Mask coverage{0, 0};
    int left = 0;     // columns from the pen position to the mask's left edge
    int top = 0;      // rows from the mask's top edge down to the baseline
    int advance = 0;  // pen movement to the next character, in whole pixels
};

// A line of text in one mask.
struct Lettering {
    Mask mask{0, 0};
    int baseline = 0;  // row of the baseline inside the mask
};

class Typeface {
public:
    // Loads a typeface file; throws std::runtime_error when it cannot.
    explicit Typeface(const std::string& path);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // `width_percent` below 100 narrows the letters (FreeType scales the
    // outline before hinting it).
    Glyph glyph(char ch, int pixel_size, int width_percent = 100) const;
    // Whole-pixel distances from the baseline, at a hinted pixel size.
    int ascender(int pixel_size) const;
    int descender(int pixel_size) const;  // below the baseline, positive
    // The height of a capital H above the baseline.
    int cap_height(int pixel_size) const;

    // A line of text, unhinted with fractional positions (for large
    // lettering), with `margin` empty pixels around the ink.
    Lettering line(const std::string& text, float pixel_size, int margin) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The typefaces the pack uses.
const Typeface& sans();        // DejaVu Sans
const Typeface& sans_bold();   // DejaVu Sans Bold
const Typeface& serif_bold();  // DejaVu Serif Bold
const Typeface& display();     // URW Bookman Demi: titles and the logo

}  // namespace art

#endif
