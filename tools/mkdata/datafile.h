// SPDX-License-Identifier: GPL-3.0-or-later
// Writes Allegro 4 datafiles directly, without Allegro's grabber: an
// uncompressed file (F_NOPACK_MAGIC) of objects that each carry a NAME
// property and nothing else, so the bytes depend only on the objects.
//
// Allegro's loader reads numbers big-endian, and pixel data as bytes in the
// order red, green, blue (and alpha for -32 bitmaps); palettes hold 6-bit
// components with a pad byte; a font range is colour when its mode byte is
// not 1.  These were checked by loading what this writer makes.
#ifndef MKDATA_DATAFILE_H
#define MKDATA_DATAFILE_H

#include "audio.h"
#include "image.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pack {

struct Object {
    std::string name;
    uint32_t type;
    std::vector<uint8_t> body;
};

// A 256-colour palette, 8 bits a component (stored as 6 bits).
struct Palette {
    std::array<std::array<uint8_t, 3>, 256> rgb{};
};

// An 8-bit colour font: one glyph per character from `first` on, each glyph
// a picture of palette indices (0 transparent) whose width is its advance.
struct ColourFont {
    int first = 32;
    std::vector<art::Indexed> glyphs;
};

// Pixels with real alpha, drawn with draw_trans_sprite.
Object rgba_bitmap(const std::string& name, const art::Image& img);
// Plain 32-bit pixels; any translucency is flattened onto black.
Object opaque_bitmap(const std::string& name, const art::Image& img);
Object indexed_bitmap(const std::string& name, const art::Indexed& img);
Object palette(const std::string& name, const Palette& pal);
Object colour_font(const std::string& name, const ColourFont& font);
Object sample(const std::string& name, const audio::SampleData& s);
Object midi(const std::string& name, const audio::MidiData& m);
// A block of bytes that nothing reads.
Object data(const std::string& name, const std::string& text);

std::vector<uint8_t> datafile(const std::vector<Object>& objects);

}  // namespace pack

#endif
