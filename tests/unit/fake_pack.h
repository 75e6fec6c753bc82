// SPDX-License-Identifier: GPL-3.0-or-later
// An asset pack made in memory for tests that draw: every picture is one
// solid, opaque colour of its own, so a pixel tells which picture was drawn.
// Its fonts are Allegro's built-in font; it has no sounds (tests listen
// through an EffectsRecorder instead).
#ifndef TESTS_FAKE_PACK_H
#define TESTS_FAKE_PACK_H

#include <allegro.h>

#include <vector>

class FakePack {
public:
    static constexpr int BACKGROUND = 0x102030;

    // Installs it as the game's `mydata` and selects the alpha blender, as
    // the game does before it draws the board.
    FakePack();
    ~FakePack();
    FakePack(const FakePack&) = delete;
    FakePack& operator=(const FakePack&) = delete;

    // The colour (0xRRGGBB) that fills picture `index`.
    static int colour_of(int index);

    // A 640x480 memory bitmap standing in for the screen while it lives.
    class Screen {
    public:
        Screen();
        ~Screen();
        int rgb(int x, int y) const { return getpixel(screen, x, y) & 0xFFFFFF; }

    private:
        BITMAP* saved;
    };

private:
    std::vector<DATAFILE> objects;
};

#endif
