// SPDX-License-Identifier: GPL-3.0-or-later
// What every window test starts from: a private X server, an empty run
// folder, and the game built beside the tests.
#ifndef QUARVELIN_WINDOW_GAME_TEST_H
#define QUARVELIN_WINDOW_GAME_TEST_H

#include "harness/config_file.h"
#include "harness/game.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace window_tests {

constexpr const char* kGame = QUARVELIN_GAME;
constexpr const char* kGoodPack = QUARVELIN_PACK;
constexpr const char* kPackName = "data.dat";
constexpr const char* kSettingsName = "allegro.cfg";

// The complete asset pack the build made; a test that needs it fails
// without it.
std::string good_pack_bytes();

template <class Base = ::testing::Test>
class GameTest : public Base {
protected:
    void put_good_pack() const { run_.write(kPackName, good_pack_bytes()); }

    harness::Game& start() {
        game_ = std::make_unique<harness::Game>(x_, run_, kGame);
        return *game_;
    }

    // Presses the window's close button once the game has drawn its first
    // screen, as a player would, and returns the exit code.
    int quit_with_close_button() {
        game_->wait_until_drawn();
        game_->close();
        return game_->wait_for_exit();
    }

    harness::ConfigFile saved_settings() const {
        return harness::ConfigFile::parse(run_.read(kSettingsName));
    }

    harness::XServer x_;
    harness::RunFolder run_;
    std::unique_ptr<harness::Game> game_;
};

}  // namespace window_tests

#endif
