// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own dialog pieces: picture buttons and dialog procedures.
#ifndef QUARVELIN_MYPROCS_H
#define QUARVELIN_MYPROCS_H

#include "menus.h"

#include <allegro.h>

#include <string>

// The three pictures of a labelled picture button, made from a pattern
// tile: normal (raised bevel), pressed (sunk, label one pixel down and
// right) and disabled (contrast halved).  The label is drawn with Allegro's
// current `font` under the current palette, so select both first.  When one
// picture cannot be made (no memory) the button has none: it is shown by
// its label alone (see show_button).
class myicon {
public:
    // How the pictures are made: create_bitmap, or in a test one that fails.
    using picture_maker = BITMAP* (*)(int width, int height);

    myicon(BITMAP* pat, const char* txt, int x, int y, picture_maker make = create_bitmap);
    ~myicon();
    myicon(const myicon&) = delete;
    myicon& operator=(const myicon&) = delete;

    BITMAP* bm1;  // normal
    BITMAP* bm0;  // pressed
    BITMAP* bmx;  // disabled

    bool has_pictures() const { return bm1 != nullptr; }
    const std::string& label() const { return label_; }

    // Brightens (val > 0) or darkens (val < 0) one pixel by fifths of its
    // HSV value; hue and saturation stay.
    static void change_value(BITMAP* bm, int x, int y, int val);
    // Scales one pixel's HSV value about the middle value by `rat`.
    static void change_contrast(BITMAP* bm, int x, int y, float rat);

private:
    void draw_pictures(BITMAP* pat, int x, int y);
    void destroy_pictures();

    std::string label_;
};

// Puts `button` into a dialog entry: its pictures in a d_icon_proc entry
// (normal, pressed, disabled).  A button without pictures becomes Allegro's
// plain text button showing its label, black on light grey: it looks plain
// but works the same (click, key, Enter, disabled), and nothing draws from
// a missing picture.  The entry's position, flags and key stay.
void show_button(DIALOG& entry, const myicon& button);

// Allegro's do_dialog and popup_dialog, but asleep between two updates
// until something happens (see wakeup.h): Allegro's own loops poll without
// pause and keep a whole processor busy while a screen waits for the
// player.  The pointer is
// shown while a dialog runs and as it was before once it returns.  A dialog
// starts with the mouse buttons as they are: clicks made before it (in a
// level, on the screen before) are not its own.
int run_dialog(DIALOG* dialog, int focus_obj);
int run_popup_dialog(DIALOG* dialog, int focus_obj);
// Shows Allegro's pointer on `where` (null: nowhere) and remembers it, so
// that a dialog puts back what it found.  The game shows and hides the
// pointer only through this.
void show_pointer_on(BITMAP* where);

// While one lives, the dialogs read the mouse buttons through a button_hold
// (button_hold.h), so that a press and a release that reach the game
// together act as a click.  Make it once the mouse is installed; it gives
// Allegro's hooks back before the library shuts down.
class taps_held {
public:
    taps_held();
    ~taps_held();
    taps_held(const taps_held&) = delete;
    taps_held& operator=(const taps_held&) = delete;

private:
    void (*callback_before_)(int flags);
    int (*reader_before_)();
};

// Dialog procedures of the game's screens.  None of them takes the focus.

// Centred text (as d_ctext_proc) in the text font and its palette, which
// it puts in force only to draw; those in force before are back after it.
int d_mytextbox_proc(int msg, DIALOG* d, int c);
// A translucent picture `dp` drawn by its own alpha channel.
int d_mybitmap_proc(int msg, DIALOG* d, int c);
// A panel of colour `fg` with a raised edge and an engraved groove.
int d_mybox_proc(int msg, DIALOG* d, int c);
// The rectangle tiled with the pattern `dp` at a random offset.
int d_myfill_proc(int msg, DIALOG* d, int c);

// The light and dark edge colours of a d_mybox_proc panel of colour `fg`.
int panel_light(int fg);
int panel_dark(int fg);

// A key field of the settings: shows the name of scancode `d1` and, once
// clicked, takes the next key pressed, whatever it is.
int d_keysetting_proc(int msg, DIALOG* d, int c);

// A readable name for any scancode, also one Allegro has no name for.
const char* key_name(int scancode);

#endif
