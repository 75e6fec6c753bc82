// SPDX-License-Identifier: GPL-3.0-or-later
// A contact sheet of a built pack, for the eye: every picture as the game
// draws it and a line of text in each font under its palette.
#ifndef MKDATA_SHEET_H
#define MKDATA_SHEET_H

#include <string>

// Loads `pack_path` through Allegro's own loader and saves the sheet to
// `sheet_path`.  Prints the reason and returns false on failure.
bool write_contact_sheet(const std::string& pack_path, const std::string& sheet_path);

#endif
