// SPDX-License-Identifier: GPL-3.0-or-later
// Where the counts and sizes of an uncompressed asset pack lie: the map the
// fuzz tests use to damage exactly the numbers Allegro's loader trusts.
#ifndef QUARVELIN_FUZZ_PACK_FIELDS_H
#define QUARVELIN_FUZZ_PACK_FIELDS_H

#include <cstddef>
#include <string>
#include <vector>

namespace fuzz {

// One stored number: `width` bytes (2 or 4), big-endian, at `offset`.
struct Field {
    size_t offset;
    int width;
    std::string name;  // "STONE_RED width", "GAME_MUSIC track 0 length"...
};

// One object inside the file: its record starts with its properties, its
// data (the body) follows its type and two sizes.
struct Body {
    size_t record, start, end;
    std::string object;
};

struct PackMap {
    std::vector<Field> fields;
    std::vector<Body> bodies;

    // Throws when no field has that name.
    const Field& field(const std::string& name) const;
    const Body& body(const std::string& object) const;
};

// Maps an uncompressed datafile as the game's builder writes it: the object
// count, every property and chunk size, and the numbers inside bitmaps,
// fonts, samples and MIDI objects.  Objects are named by their NAME
// property.  Throws std::runtime_error for anything else.
PackMap map_pack(const std::string& bytes);

// Writes `value` into the field, big-endian, truncated to its width.
void set_field(std::string& bytes, const Field& field, long long value);
long long get_field(const std::string& bytes, const Field& field);

}  // namespace fuzz

#endif
