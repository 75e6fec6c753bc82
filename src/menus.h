// The game's screens.
#ifndef QUARVELIN_MENUS_H
#define QUARVELIN_MENUS_H

// The animated intro; returns with the keyboard buffer empty and the alpha
// blender selected.
void show_intro_screen();

// The main menu; returns the choice 1 (Play) to 6 (Quit).
int main_menu();

#endif
