// An asset pack made in memory for tests that draw: every picture is one
// solid, opaque colour of its own, so a pixel tells which picture was drawn.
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

private:
    std::vector<DATAFILE> objects;
};

#endif
