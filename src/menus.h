// SPDX-License-Identifier: GPL-3.0-or-later
// The game's screens.
#ifndef QUARVELIN_MENUS_H
#define QUARVELIN_MENUS_H

#include <allegro.h>

#include <vector>

class myicon;

// The animated intro; returns with the keyboard buffer empty and the alpha
// blender selected.
void show_intro_screen();

// The main menu; returns the choice 1 (Play) to 6 (Quit).
int main_menu();

// The settings: volumes and keys, committed to `g` and saved to the
// settings file by "Ok".
void settings_menu();
int my_slide_callback(void* dp3, int d2);

// The six help pages.
void help_menu();
constexpr int HELP_PAGES = 6;
// Help page `page` (1 to HELP_PAGES) as the dialog the help runs: the
// background, the title, the grey box with the page's text, the three
// buttons showing `left`, `ret` and `right`, then the page's pictures and
// second text.
std::vector<DIALOG> help_page(int page, const myicon& left, const myicon& ret, const myicon& right);

// The game's message box: a heading, three lines and one button labelled
// t5, over whatever the screen shows; returns when it is closed (a click on
// the button, Enter or Esc) with the screen under it restored.  `a` and `b`
// are not read.
void myalert(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5,
             int a, int b);

// The box of a screen still to come: one line and one button in Allegro's
// own look (as its alert draws them); returns when it is closed.
void placeholder_box(const char* line, const char* button);

#endif
