// SPDX-License-Identifier: GPL-3.0-or-later
// Builds every object of the pack from the painters, sounds and music, in
// index order.
#include "pack.h"

#include "art.h"
#include "assets.h"
#include "audio.h"
#include "fonts.h"

#include <stdexcept>
#include <string>

namespace pack {

namespace {

using asset::Kind;

// Only check_size and make hold the whole table entry, so only their errors carry the name. The
// lookups below get a bare index and report the number alone.
std::string describe(const asset::Shape& s) {
    return "object " + std::to_string(int(s.index)) + " (" + s.name + ")";
}

// Ranges are tried before single cases. Most of them turn the object index into an offset from the
// first constant of the run, so the constants of each run must stay contiguous and in order:
// ROW_DELETE_1 + 2 becomes row_delete(2).
art::Image picture(int index) {
    if (index >= asset::FIGURE_POSE0 && index <= asset::FIGURE_POSE2) return art::figure(index - asset::FIGURE_POSE0);
    if (index >= asset::ROW_DELETE_1 && index <= asset::ROW_DELETE_8) return art::row_delete(index - asset::ROW_DELETE_1);
    if (index >= asset::RING_DELETE_1 && index <= asset::RING_DELETE_4)
        return art::ring_delete(index - asset::RING_DELETE_1);
    // Stones count from 1, so STONE_RED gives stone(1), unlike the runs above, which count from 0.
    if (index >= asset::STONE_RED && index <= asset::STONE_WHITE) return art::stone(1 + index - asset::STONE_RED);
    // Help pictures get the object index itself, not an offset.
    if (index >= asset::HELP_ROW && index <= asset::HELP_BUILD_B) return art::help_picture(index);
    switch (index) {
    case asset::ALERT_BACKGROUND: return art::message_panel();
    case asset::PLAY_SCREEN: return art::play_screen();
    case asset::HELP_TITLE: return art::title("Help");
    case asset::BLINK_OPEN: return art::portrait(true);
    case asset::BLINK_SHUT: return art::portrait(false);
    case asset::MENU_TITLE: return art::logo();
    case asset::BACKGROUND_TILE: return art::background_tile();
    case asset::BUTTON_TILE: return art::button_tile();
    case asset::STAGE: return art::stage();
    case asset::SETTINGS_TITLE: return art::title("Settings");
    case asset::INTRO_BAND: return art::intro_band();
    }
    // Nothing here catches this, so one entry without a painter ends the whole build.
    throw std::runtime_error("no picture is made for object " + std::to_string(index));
}

ColourFont font_for(int index) {
    switch (index) {
    case asset::COUNTER_FONT: return fonts::counter_font();
    case asset::BUTTON_FONT: return fonts::button_font();
    case asset::SMALL_FONT: return fonts::small_font();
    case asset::TEXT_FONT: return fonts::text_font();
    }
    throw std::runtime_error("no font is made for object " + std::to_string(index));
}

Palette palette_for(int index) {
    switch (index) {
    case asset::PLAY_PALETTE: return fonts::play_palette();
    case asset::BUTTON_PALETTE: return fonts::button_palette();
    case asset::KEY_PALETTE: return fonts::key_palette();
    case asset::TEXT_PALETTE: return fonts::text_palette();
    }
    throw std::runtime_error("no palette is made for object " + std::to_string(index));
}

// The game checks every bitmap's size when it loads the pack; a picture
// drawn at another size is a mistake here, caught before it is written.
void check_size(const asset::Shape& s, int w, int h) {
    // A 40x32 picture for a 38x32 entry reads "came out 40x32, not 38x32".
    if (w != s.w || h != s.h)
        throw std::runtime_error(describe(s) + " came out " + std::to_string(w) + "x" + std::to_string(h) +
                                 ", not " + std::to_string(s.w) + "x" + std::to_string(s.h));
}

// The kind selects the maker and the wrapper, and the index selects the content. Sizes are checked
// for bitmaps only; fonts, palettes, samples and music pass straight through.
Object make(const asset::Shape& s) {
    switch (s.kind) {
    case Kind::RgbaBitmap:
    // Both kinds are painted and checked alike; the kind matters only for the wrapper chosen at
    // the end.
    case Kind::Bitmap32: {
        const art::Image img = picture(s.index);
        check_size(s, img.w(), img.h());
        return s.kind == Kind::RgbaBitmap ? rgba_bitmap(s.name, img) : opaque_bitmap(s.name, img);
    }
    case Kind::Bitmap8: {
        // The intro mask is the one 8-bit picture with a maker. Any other index breaks out of the
        // switch and reaches the throw at the end.
        if (s.index != asset::INTRO_MASK) break;
        const art::Indexed mask = art::intro_mask();
        check_size(s, mask.w, mask.h);
        return indexed_bitmap(s.name, mask);
    }
    case Kind::ColourFont: return colour_font(s.name, font_for(s.index));
    case Kind::Palette: return palette(s.name, palette_for(s.index));
    case Kind::Sample: return sample(s.name, audio::make_sample(s.index));
    case Kind::Midi: return midi(s.name, audio::make_midi(s.index));
    // An unused entry still yields an object, because dropping it would shift every later object
    // away from its index.
    case Kind::Unused: return data(s.name, std::string("Quarvelin: ") + s.name + " is not used\n");
    }
    throw std::runtime_error("nothing is made for " + describe(s));
}

}  // namespace

// One object is pushed per table entry, so objects[i] belongs to shapes[i]. If make throws, the
// caller gets no partial list.
std::vector<Object> build_all() {
    std::vector<Object> objects;
    for (const asset::Shape& s : asset::shapes) objects.push_back(make(s));
    return objects;
}

}  // namespace pack
