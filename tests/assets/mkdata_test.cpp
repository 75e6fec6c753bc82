// SPDX-License-Identifier: GPL-3.0-or-later
// mkdata as the build runs it: the same pack byte for byte on every run,
// the music files on request, and a clear failure when it cannot write.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class Mkdata : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mkdata-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs mkdata with `args`; returns its exit status.
    static int run(const std::string& args) {
        const int status = std::system(("'" MKDATA_PATH "' " + args + " 2>/dev/null").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir;
};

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

TEST_F(Mkdata, FailsWithoutLeavingAPack) {
    const std::string missing_dir = dir + "/no/such/folder";
    EXPECT_NE(run("'" + missing_dir + "/pack.dat'"), 0);
    EXPECT_NE(run("'" + dir + "/pack.dat' --midi-dir '" + missing_dir + "'"), 0);
    EXPECT_NE(run(""), 0) << "no output named";
    EXPECT_NE(run("'" + dir + "/pack.dat' --no-such-option x"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "files were left in " << dir;
}

}  // namespace
