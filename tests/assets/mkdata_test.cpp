// SPDX-License-Identifier: GPL-3.0-or-later
// mkdata as the build runs it: the same pack byte for byte on every run,
// the music files on request, and a clear failure, leaving nothing behind,
// when it cannot write or is asked for what it cannot make.
#include "mkdata_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(Mkdata, EveryRunWritesTheSameBytes) {
    ASSERT_EQ(run("'" + dir + "/one.dat'"), 0);
    ASSERT_EQ(run("'" + dir + "/two.dat' --midi-dir '" + dir + "'"), 0);
    const std::vector<char> one = bytes_of(dir + "/one.dat");
    ASSERT_GT(one.size(), 100000u);
    EXPECT_TRUE(one == bytes_of(dir + "/two.dat")) << "two runs made different packs";
    EXPECT_TRUE(one == bytes_of(ASSET_PACK_PATH)) << "the build's pack differs from a fresh one";
}

TEST_F(Mkdata, WritesBothPiecesAsMidiFiles) {
    ASSERT_EQ(run("'" + dir + "/pack.dat' --midi-dir '" + dir + "'"), 0);
    for (const char* name : {"game_music.mid", "preview_music.mid"}) {
        const std::vector<char> midi = bytes_of(dir + "/" + name);
        ASSERT_GE(midi.size(), 22u) << name;
        EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd") << name;
    }
}

TEST_F(Mkdata, FailsWithoutLeavingAFile) {
    const std::string missing_dir = dir + "/no/such/folder";
    EXPECT_NE(run("'" + missing_dir + "/pack.dat'"), 0);
    EXPECT_NE(run("'" + dir + "/pack.dat' --midi-dir '" + missing_dir + "'"), 0);
    EXPECT_NE(run(""), 0) << "no output named";
    EXPECT_NE(run("'" + dir + "/pack.dat' --no-such-option x"), 0);
    EXPECT_NE(run("--window-icon '" + missing_dir + "/icon.cpp' 32"), 0);
    EXPECT_NE(run("--window-icon '" + dir + "/icon.cpp'"), 0) << "no icon size";
    EXPECT_NE(run("--window-icon '" + dir + "/icon.cpp' 32 9"), 0) << "an icon size too small";
    EXPECT_NE(run("--window-icon '" + dir + "/icon.cpp' 32px"), 0) << "an icon size that is no number";
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "files were left in " << dir;
}

}  // namespace
