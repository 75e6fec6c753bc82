// SPDX-License-Identifier: GPL-3.0-or-later
// The pack check's own rules: MIDI tracks the player or the patch scanner
// would read past, and damage to the numbers Allegro's loader trusts,
// including every damage that once got past the game's checks.
#include "pack_check.h"
#include "built_pack_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> bytes_of(std::initializer_list<int> values) {
    return std::vector<unsigned char>(values.begin(), values.end());
}

TEST(MidiTrack, OnlyTracksBothWalksReadInsideAreSound) {
    const struct {
        const char* track;
        std::vector<unsigned char> bytes;
        bool sound;
    } cases[] = {
        {"only an end", bytes_of({0x00, 0xFF, 0x2F, 0x00}), true},
        {"a note", bytes_of({0x00, 0x90, 0x3C, 0x64, 0x10, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}), true},
        {"running status", bytes_of({0x00, 0x90, 0x3C, 0x64, 0x10, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}), true},
        {"a tempo", bytes_of({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00}), true},
        {"a program and a drum", bytes_of({0x00, 0xC0, 0x05, 0x00, 0x99, 0x24, 0x64, 0x00, 0xFF, 0x2F, 0x00}), true},
        {"a long delta time", bytes_of({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}), true},
        {"no end", bytes_of({0x00, 0x90, 0x3C, 0x64}), false},
        {"an end cut before its length", bytes_of({0x00, 0xFF, 0x2F}), false},
        {"a delta time cut off", bytes_of({0x81}), false},
        {"a delta time of five bytes", bytes_of({0x81, 0x81, 0x81, 0x81, 0x00, 0xFF, 0x2F, 0x00}), false},
        {"a status where a note belongs", bytes_of({0x00, 0x90, 0xBC, 0x64, 0x00, 0xFF, 0x2F, 0x00}), false},
        {"running status before any status", bytes_of({0x00, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}), false},
        {"program 133", bytes_of({0x00, 0xC0, 0x85, 0x00, 0xFF, 0x2F, 0x00}), false},
        {"a tempo of two bytes", bytes_of({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0xFF, 0x2F, 0x00}), false},
        {"a system message past the end", bytes_of({0x00, 0xF0, 0x7F, 0x01, 0x00, 0xFF, 0x2F, 0x00}), false},
        {"a text past the end", bytes_of({0x00, 0xFF, 0x01, 0x7F, 0x41, 0x00, 0xFF, 0x2F, 0x00}), false},
        // The patch scanner starts where the player reads a delta time:
        // CF 80 00 is a delay to the player and program 128 to the scanner.
        {"a delay the scanner reads as a program", bytes_of({0xCF, 0x80, 0x00, 0xFF, 0x2F, 0x00}), false},
        // The scanner goes on after the end the player stops at.
        {"a program past the end", bytes_of({0x00, 0xFF, 0x2F, 0x00, 0xC0, 0x90}), false},
        {"a program cut off after the end", bytes_of({0x00, 0xFF, 0x2F, 0x00, 0xC0}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asset::midi_track_is_sound(c.bytes.data(), c.bytes.size()), c.sound) << c.track;
}

using DamagedPackFile = BuiltPackBytes;

using Damage = std::function<void(std::string& bytes, const fuzz::PackMap& map)>;

Damage set(const std::string& field, long long value) {
    return [=](std::string& bytes, const fuzz::PackMap& map) { fuzz::set_field(bytes, map.field(field), value); };
}

Damage set_two(const std::string& a, const std::string& b, long long value) {
    return [=](std::string& bytes, const fuzz::PackMap& map) {
        fuzz::set_field(bytes, map.field(a), value);
        fuzz::set_field(bytes, map.field(b), value);
    };
}

// Keeps `kept` bytes of an object's data and makes its sizes say so.
Damage shorten(const std::string& object, size_t kept) {
    return [=](std::string& bytes, const fuzz::PackMap& map) {
        const fuzz::Body& body = map.body(object);
        bytes.erase(body.start + kept, body.end - body.start - kept);
        fuzz::set_field(bytes, map.field(object + " stored size"), long(kept));
        fuzz::set_field(bytes, map.field(object + " size"), long(kept));
    };
}

// The end-of-track event of a piece of music's first track made a text.
Damage drop_end_of_track(const std::string& object) {
    return [=](std::string& bytes, const fuzz::PackMap& map) {
        const fuzz::Field& length = map.field(object + " track 0 length");
        const size_t end = length.offset + 4 + size_t(fuzz::get_field(bytes, length));
        bytes[end - 2] = 0x01;
    };
}

// Damage to single numbers of the built pack, each refused with the name of
// the object it hit.  Before the check read object bodies, the first group
// crashed Allegro's loader (a segmentation fault, glibc's "double free or
// corruption", or a loader that never returned); the second loaded into
// objects the game would then play or draw past their ends (a sample longer
// than its sound, music the player divides by zero or reads past, a palette
// shorter than a palette); the third was refused then too.
TEST_F(DamagedPackFile, DamageToAnyNumberTheLoaderTrustsIsRefusedAndNamed) {
    const struct {
        const char* damage;
        Damage apply;
        const char* named;
    } rows[] = {
        {"a picture of 65535x65535 pixels, whose size overflows", set_two("PLAY_SCREEN width", "PLAY_SCREEN height", 0xFFFF), "PLAY_SCREEN"},
        {"a font without ranges", set("TEXT_FONT ranges", 0), "TEXT_FONT"},
        {"a font range that never ends", set("BUTTON_FONT range 0 last", 0x7FFFFFFF), "BUTTON_FONT"},
        {"a font range ending before it starts", set("SMALL_FONT range 0 last", 0), "SMALL_FONT"},
        {"an object's size beyond the file", set("STAGE size", 0x7FFFFFFF), "STAGE"},
        {"an object packed to -2^31 bytes", set("STAGE size", 0x80000000LL), "STAGE"},

        {"a glyph wider than its bytes", set("TEXT_FONT glyph 65 width", 0xFFFF), "TEXT_FONT"},
        {"a sample of 2^32 - 2^24 sounds", set("ROW_SAMPLE length", 0xFF000000LL), "ROW_SAMPLE"},
        {"a sample of 12 bits", set("BEEP_SAMPLE bits", 12), "BEEP_SAMPLE"},
        {"a stereo sample with the bytes of a mono one", set("TICK_SAMPLE bits", 0xFFF0), "TICK_SAMPLE"},
        {"music of 0 divisions a beat", set("GAME_MUSIC divisions", 0), "GAME_MUSIC"},
        {"a track of -1 bytes", set("PREVIEW_MUSIC track 0 length", -1), "PREVIEW_MUSIC"},
        {"a track without an end", drop_end_of_track("GAME_MUSIC"), "GAME_MUSIC"},
        {"a palette of 4 bytes", shorten("PLAY_PALETTE", 4), "PLAY_PALETTE"},
        // Found by the fuzz tests under LeakSanitizer: the loader keeps the
        // property, but its list ends there and the rest is never freed.
        {"a property of type -1", set("object 1 property type", -1), "object 1"},
        {"an unused object of type -1", set("UNUSED_36 type", -1), "UNUSED_36"},

        {"a picture far wider than its bytes", set("STONE_RED width", 0xFFFF), "STONE_RED"},
        {"a picture of 0 bits", set("HELP_ROW depth", 0), "HELP_ROW"},
        {"a mono range in a colour font", set("COUNTER_FONT range 0 depth", 1), "COUNTER_FONT"},
        {"a property of -1 bytes", set("object 0 property size", -1), "object 0"},
        {"a count of -1 objects", set("object count", -1), "count"},
    };
    for (const auto& row : rows) {
        std::string bytes = *pack;
        row.apply(bytes, *map);
        const fuzz::Outcome outcome = fuzz::try_pack(bytes);
        EXPECT_FALSE(outcome.accepted) << row.damage;
        EXPECT_NE(outcome.why.find(row.named), std::string::npos) << row.damage << ": " << outcome.why;
    }
}

TEST_F(DamagedPackFile, AFileThatIsNoPackIsRefused) {
    char why[200] = "";
    EXPECT_FALSE(asset::pack_file_is_sound("/nonexistent/data.dat", why, sizeof why));
    EXPECT_STRNE(why, "");
    for (const std::string& bytes : {std::string(), std::string("slh."), std::string("slh.ALL."),
                                     std::string("ALL.") + pack->substr(8), *pack + "x"}) {
        const fuzz::Outcome outcome = fuzz::try_pack(bytes);
        EXPECT_FALSE(outcome.accepted) << bytes.size() << " bytes";
    }
}

}  // namespace
