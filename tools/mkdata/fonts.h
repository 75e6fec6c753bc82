// SPDX-License-Identifier: GPL-3.0-or-later
// The four colour fonts of the pack and the palettes they are drawn under.
//
// Every font uses the same palette indices: 0 transparent, 1 the outline,
// and from 2 on a grid of (row band, coverage): band 0 is the top of the
// letters and band 7 the baseline, coverage 1..4 quarters of the letter's
// colour laid over the outline colour.  A palette therefore gives each font
// a vertical gradient and smooth edges, and one font can be drawn under
// another font's palette (the small font under the button palette).
#ifndef MKDATA_FONTS_H
#define MKDATA_FONTS_H

#include "datafile.h"

namespace fonts {

pack::ColourFont counter_font();  // the play screen's counters
pack::ColourFont button_font();   // buttons and message-box headings
pack::ColourFont small_font();    // key names, small buttons
pack::ColourFont text_font();     // labels, messages, help texts

pack::Palette play_palette();    // counter font on the dark counter panels
pack::Palette button_palette();  // light letters with a dark outline
pack::Palette key_palette();     // dark letters on the light grey key fields
pack::Palette text_palette();    // dark letters on the light grey panels

}  // namespace fonts

#endif
