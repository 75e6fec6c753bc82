// SPDX-License-Identifier: GPL-3.0-or-later
// Serialising objects, properties and the packfile header of an
// uncompressed Allegro datafile.
#include "datafile.h"

#include <allegro.h>

#include <cmath>
#include <stdexcept>

namespace pack {

namespace {

// Turns pictures, palettes, fonts, sounds and music into the byte layouts Allegro's datafile
// loader reads. Each object function fills a Bytes of its own with big-endian numbers and raw
// data, then moves the buffer into an Object as its body; datafile() frames the finished bodies
// with names, types and sizes. Calls append, so their order is the order in the pack. The number
// writers drop high bits silently, so ranges have to be checked before writing.
class Bytes {
public:
    void u8(int v) { out_.push_back(uint8_t(v & 0xFF)); }
    // High byte first: 640 becomes 02 80, and -32 keeps its two's complement form, FF E0.
    void u16(int v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(int(v >> 16));
        u16(int(v & 0xFFFF));
    }
    void append(const std::vector<uint8_t>& more) { out_.insert(out_.end(), more.begin(), more.end()); }
    void text(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
    std::vector<uint8_t>& bytes() { return out_; }

private:
    std::vector<uint8_t> out_;
};

uint8_t byte_of(float channel) { return uint8_t(std::lround(art::clamp01(channel) * 255.0f)); }

// The range is signed, so 44100 is refused although 16 unsigned bits could hold it; unchecked, u16
// would turn 70000 into 4464.
void check_16bit(int v, const char* what) {
    if (v < -32768 || v > 32767) throw std::runtime_error(std::string(what) + " does not fit 16 bits");
}

void bitmap_header(Bytes& b, int depth, int w, int h) {
    check_16bit(w, "bitmap width");
    check_16bit(h, "bitmap height");
    b.u16(depth);
    b.u16(w);
    b.u16(h);
}

}  // namespace

Object rgba_bitmap(const std::string& name, const art::Image& img) {
    Bytes b;
    // The negative depth marks pixels of four bytes, alpha included; plain 32 goes with three
    // bytes a pixel.
    bitmap_header(b, -32, img.w(), img.h());
    for (int y = 0; y < img.h(); y++)
        for (int x = 0; x < img.w(); x++) {
            const art::Colour& c = img.at(x, y);
            // Tested after rounding: an alpha of 0.001 becomes 0 and loses its colour, 0.002
            // becomes 1 and keeps it.
            const uint8_t a = byte_of(c.a);
            // A pixel nobody can see keeps no colour, so stray values left
            // by painting never reach the pack.
            b.u8(a ? byte_of(c.r) : 0);
            b.u8(a ? byte_of(c.g) : 0);
            b.u8(a ? byte_of(c.b) : 0);
            b.u8(a);
        }
    return Object{name, DAT_BITMAP, std::move(b.bytes())};
}

Object opaque_bitmap(const std::string& name, const art::Image& img) {
    Bytes b;
    bitmap_header(b, 32, img.w(), img.h());
    for (int y = 0; y < img.h(); y++)
        for (int x = 0; x < img.w(); x++) {
            const art::Colour& c = img.at(x, y);
            const float a = art::clamp01(c.a);
            // Blends the pixel onto black, as no alpha is stored: red 0.8 at alpha 0.5 gives 0.4,
            // written as 102.
            b.u8(byte_of(c.r * a));
            b.u8(byte_of(c.g * a));
            b.u8(byte_of(c.b * a));
        }
    return Object{name, DAT_BITMAP, std::move(b.bytes())};
}

Object indexed_bitmap(const std::string& name, const art::Indexed& img) {
    Bytes b;
    bitmap_header(b, 8, img.w, img.h);
    // The pixels carry no length of their own, so px must hold exactly w * h bytes or whatever
    // follows is misread.
    b.append(img.px);
    return Object{name, DAT_BITMAP, std::move(b.bytes())};
}

Object palette(const std::string& name, const Palette& pal) {
    Bytes b;
    for (const auto& c : pal.rgb) {
        // Allegro's palette channels run from 0 to 63, so 255 becomes 63; the fourth byte is
        // filler.
        b.u8(c[0] >> 2);
        b.u8(c[1] >> 2);
        b.u8(c[2] >> 2);
        b.u8(0);
    }
    return Object{name, DAT_PALETTE, std::move(b.bytes())};
}

Object colour_font(const std::string& name, const ColourFont& font) {
    constexpr int COLOUR_RANGE = 8;  // anything but 1, which marks a mono range
    if (font.glyphs.empty()) throw std::runtime_error("font " + name + " has no glyphs");
    Bytes b;
    b.u16(0);  // the current font format
    b.u16(1);  // one range
    b.u8(COLOUR_RANGE);
    b.u32(uint32_t(font.first));
    // The last character is inclusive: 95 glyphs from 32 end at 126.
    b.u32(uint32_t(font.first + int(font.glyphs.size()) - 1));
    for (const art::Indexed& g : font.glyphs) {
        b.u16(g.w);
        b.u16(g.h);
        b.append(g.px);
    }
    return Object{name, DAT_FONT, std::move(b.bytes())};
}

Object sample(const std::string& name, const audio::SampleData& s) {
    // Also keeps the division by bits / 8 below from dividing by zero.
    if (s.bits != 8 && s.bits != 16) throw std::runtime_error("sample " + name + " is not 8 or 16 bits");
    check_16bit(s.freq, "sample frequency");
    Bytes b;
    b.u16(s.bits);
    b.u16(s.freq);
    b.u32(uint32_t(s.data.size() / size_t(s.bits / 8)));
    b.append(s.data);
    return Object{name, DAT_SAMPLE, std::move(b.bytes())};
}

Object midi(const std::string& name, const audio::MidiData& m) {
    constexpr size_t TRACKS = 32;
    if (m.tracks.size() > TRACKS) throw std::runtime_error("music " + name + " has over 32 tracks");
    Bytes b;
    b.u16(m.divisions);
    // The format has 32 fixed track slots and no track count, so unused ones still need a zero
    // length.
    for (size_t t = 0; t < TRACKS; t++) {
        if (t < m.tracks.size()) {
            b.u32(uint32_t(m.tracks[t].size()));
            b.append(m.tracks[t]);
        } else {
            b.u32(0);
        }
    }
    return Object{name, DAT_MIDI, std::move(b.bytes())};
}

Object data(const std::string& name, const std::string& text) {
    Bytes b;
    b.text(text);
    return Object{name, DAT_DATA, std::move(b.bytes())};
}

std::vector<uint8_t> datafile(const std::vector<Object>& objects) {
    Bytes b;
    b.u32(uint32_t(F_NOPACK_MAGIC));
    b.u32(uint32_t(DAT_MAGIC));
    b.u32(uint32_t(objects.size()));
    for (const Object& o : objects) {
        // Properties come before the object they describe; the type that follows ends their list.
        b.u32(uint32_t(DAT_PROPERTY));
        b.u32(uint32_t(DAT_NAME));
        b.u32(uint32_t(o.name.size()));
        b.text(o.name);
        b.u32(o.type);
        b.u32(uint32_t(o.body.size()));  // stored size
        b.u32(uint32_t(o.body.size()));  // positive: not compressed
        b.append(o.body);
    }
    return std::move(b.bytes());
}

}  // namespace pack
