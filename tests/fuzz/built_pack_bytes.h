// SPDX-License-Identifier: GPL-3.0-or-later
// The built asset pack as bytes, with the map of its numbers, read once per
// test program: what the damage tests start from.
#ifndef QUARVELIN_FUZZ_BUILT_PACK_BYTES_H
#define QUARVELIN_FUZZ_BUILT_PACK_BYTES_H

#include "pack_fields.h"
#include "pack_trial.h"

#include <gtest/gtest.h>

#include <string>

class BuiltPackBytes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fuzz::start_allegro_without_display();
        static const std::string bytes = fuzz::read_file(ASSET_PACK_PATH);
        static const fuzz::PackMap pack_map = fuzz::map_pack(bytes);
        pack = &bytes;
        map = &pack_map;
    }
    static inline const std::string* pack = nullptr;
    static inline const fuzz::PackMap* map = nullptr;
};

#endif
