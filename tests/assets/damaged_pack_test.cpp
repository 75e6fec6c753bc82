// SPDX-License-Identifier: GPL-3.0-or-later
// The game's check of a loaded pack refuses packs that would crash or
// garble it: copies of the built pack, each damaged in one way.
#include "assets.h"
#include "built_pack.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Bitmaps a test swaps into its copy belong to the fixture, not to the pack, and live until
// TearDown, so the check can still look at them.
class DamagedPack : public BuiltPack {
protected:
    void TearDown() override {
        for (BITMAP* b : made) destroy_bitmap(b);
    }

    // The built pack's objects with their end marker; the objects' data is
    // shared with the loaded pack.
    static std::vector<DATAFILE> intact_copy() {
        DATAFILE* pack = built_pack();
        // The extra record is the DAT_END marker, without which a count of the objects would run
        // off the end. Only the records are copied: changing a copy's type or dat leaves the
        // loaded pack whole, but writing through dat would spoil it for every later test in the
        // program.
        return std::vector<DATAFILE>(pack, pack + asset::COUNT + 1);
    }

    // A bitmap of the given depth and size, every pixel `colour`.
    BITMAP* bitmap(int depth, int w, int h, int colour) {
        BITMAP* b = create_bitmap_ex(depth, w, h);
        clear_to_color(b, colour);
        made.push_back(b);
        return b;
    }

    std::vector<BITMAP*> made;
};

// The control for the damage cases: if the check refused everything, they would fail here rather
// than seem to work.
TEST_F(DamagedPack, TheUndamagedCopyPasses) {
    std::vector<DATAFILE> copy = intact_copy();
    char why[200] = "";
    EXPECT_TRUE(asset::pack_is_complete(copy.data(), why, sizeof why)) << why;
}

TEST_F(DamagedPack, EachDamageIsRefusedAndNamed) {
    const int stone = asset::STONE_RED;
    // Alpha 255 keeps the narrow stone from also being a stone without alpha, so that case is
    // wrong in its width alone.
    const int opaque_rgba = makeacol32(10, 20, 30, 255);
    const struct {
        const char* damage;
        std::function<void(std::vector<DATAFILE>&)> apply;
        // Text that must appear in the reason given, so that a refusal on other grounds does not
        // count.
        const char* named;
    } cases[] = {
        {"too few objects", [](std::vector<DATAFILE>& p) { p[asset::COUNT - 1].type = DAT_END; }, "62 objects"},
        {"a font where a palette belongs",
         [](std::vector<DATAFILE>& p) { p[asset::PLAY_PALETTE] = p[asset::COUNTER_FONT]; }, "PLAY_PALETTE"},
        {"a sample where music belongs",
         [](std::vector<DATAFILE>& p) { p[asset::GAME_MUSIC] = p[asset::RING_SAMPLE]; }, "GAME_MUSIC"},
        {"a stone a pixel too narrow",
         [&](std::vector<DATAFILE>& p) { p[stone].dat = bitmap(32, asset::STONE_W - 1, asset::STONE_H, opaque_rgba); },
         "STONE_RED"},
        {"a stone without alpha",
         [&](std::vector<DATAFILE>& p) { p[stone].dat = bitmap(32, asset::STONE_W, asset::STONE_H, makeacol32(10, 20, 30, 0)); },
         "STONE_RED"},
        {"a 32-bit intro mask",
         [&](std::vector<DATAFILE>& p) { p[asset::INTRO_MASK].dat = bitmap(32, 535, 273, opaque_rgba); }, "INTRO_MASK"},
        {"an 8-bit play screen",
         [&](std::vector<DATAFILE>& p) { p[asset::PLAY_SCREEN].dat = bitmap(8, 640, 480, 1); }, "PLAY_SCREEN"},
        {"a mono font", [](std::vector<DATAFILE>& p) { p[asset::TEXT_FONT].dat = font; }, "TEXT_FONT"},
        {"a missing object", [](std::vector<DATAFILE>& p) { p[asset::STAGE].dat = nullptr; }, "STAGE"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so damages do not add up and the reason can only
        // come from this one.
        std::vector<DATAFILE> copy = intact_copy();
        c.apply(copy);
        char why[200] = "";
        EXPECT_FALSE(asset::pack_is_complete(copy.data(), why, sizeof why)) << c.damage;
        EXPECT_NE(std::string(why).find(c.named), std::string::npos) << c.damage << ": " << why;
    }
}

TEST_F(DamagedPack, NoPackIsRefused) {
    char why[200] = "";
    // With no objects to look at, the check must still return false and write a reason, not read
    // through the null pointer.
    EXPECT_FALSE(asset::pack_is_complete(nullptr, why, sizeof why));
    EXPECT_STRNE(why, "");
}

}  // namespace
