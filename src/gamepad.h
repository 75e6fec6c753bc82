// SPDX-License-Identifier: GPL-3.0-or-later
// Play with a gamepad.  The pad is read where the game sleeps: its device
// and a watch on /dev/input join the background thread's poll (see
// background.h), so a pad costs nothing while it sends nothing and no pad
// costs nothing at all.  What the player does with it reaches the game as
// keys, given on the game thread when it wakes: in a level the keys the
// player bound in the settings, elsewhere the arrows, Enter and Esc, so
// that the level loop, the boxes and every dialog work unchanged.
//
//   level    d-pad or left stick left/right: the left and right keys, with
//            a repeat of their own; down, or the drop button (B): the drop
//            key; the shift button (A): the shift key; the pause button
//            (Start): P; the leave button (Back) held a moment: Esc.
//   menus    directions: the arrows (up and down on a slider move the
//            focus); A and Start: Enter; B and Back: Esc.  The help turns
//            its pages with left and right and is left with B.
//   a key field waiting for a key: nothing.
//
// The [gamepad] section of the settings file holds the player's choices.
#ifndef QUARVELIN_GAMEPAD_H
#define QUARVELIN_GAMEPAD_H

#include <allegro.h>

namespace gamepad {

// Reads the [gamepad] settings (a bad value is noted on the error output
// and replaced by its default) and hands them to the settings file.  Call
// once Allegro's configuration holds the settings file.
void load_settings();

// Starts looking for a pad on the game's background thread, when the game
// has one of its own; otherwise the game thread looks whenever it wakes
// (every millisecond then).  Never waits for a pad.
void start();

// The game thread, after each sleep: what the player did with the pad,
// given as keys.
void give_keys();

// What the screen in front of the player makes of the pad, while one of
// these lives (innermost wins).
struct level_keys {
    int left, right, shift, drop, pause;  // Allegro scancodes; 0: none
};
class in_level {
public:
    explicit in_level(const level_keys& keys);
    ~in_level();
    in_level(const in_level&) = delete;
    in_level& operator=(const in_level&) = delete;
};

class in_dialog {
public:
    // `takes_every_key`: whether an entry, once it has the focus, takes the
    // next key pressed whatever it is (the pad then sends nothing).
    in_dialog(DIALOG_PLAYER* player, bool (*takes_every_key)(const DIALOG& entry));
    ~in_dialog();
    in_dialog(const in_dialog&) = delete;
    in_dialog& operator=(const in_dialog&) = delete;
};

// The dialogs run while one lives are pages: left and right turn them
// (the entries `previous` and `next`, unless disabled) and B leaves them
// (the entry `leave`).
class pages {
public:
    pages(int previous, int next, int leave);
    ~pages();
    pages(const pages&) = delete;
    pages& operator=(const pages&) = delete;
};

}  // namespace gamepad

#endif
