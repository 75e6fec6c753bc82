// SPDX-License-Identifier: GPL-3.0-or-later
// The pack the build made, loaded once per test program as the game loads
// it, and small measures of its pictures.
#ifndef ASSET_TESTS_BUILT_PACK_H
#define ASSET_TESTS_BUILT_PACK_H

#include <allegro.h>

#include <gtest/gtest.h>

// Loads ${CMAKE_BINARY_DIR}/data.dat on first use, without a display, or
// returns null when it cannot.
DATAFILE* built_pack();

// Tests of the built pack: they stop at once when it does not load.
class BuiltPack : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(built_pack(), nullptr) << "cannot load " << ASSET_PACK_PATH; }
};

BITMAP* picture(int index);

// Brightness 0..255 of a 32-bit pixel.
double luminance(int pixel);
// The mean brightness of a rectangle of a 32-bit picture.
double mean_luminance(BITMAP* bmp, int x, int y, int w, int h);

#endif
