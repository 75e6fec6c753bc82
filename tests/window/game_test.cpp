// SPDX-License-Identifier: GPL-3.0-or-later
// The good pack's bytes, read once for every window test.
#include "game_test.h"

#include "harness/run_folder.h"

#include <filesystem>

namespace window_tests {

std::string good_pack_bytes() {
    if (!std::filesystem::exists(kGoodPack))
        throw std::runtime_error(std::string("no asset pack at ") + kGoodPack +
                                 ": build the asset_pack target first");
    return harness::read_file(kGoodPack);
}

}  // namespace window_tests
