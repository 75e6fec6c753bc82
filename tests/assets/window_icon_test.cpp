// SPDX-License-Identifier: GPL-3.0-or-later
// The window icon compiled into the game: the _NET_WM_ICON blocks of the
// sizes the build asks for, each the very picture of the desktop icon that
// mkdata --icons writes at that size.
#include "mkdata_run.h"
#include "window_icon.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSizes[] = {WINDOW_ICON_SIZES};

// The blocks as a window manager reads the property: a width and a height,
// then that many pixels, to the end.  Empty when a block runs past the end
// or numbers are left over after the last one.
struct Block {
    std::uint32_t w, h;
    const std::uint32_t* pixels;
};
std::vector<Block> blocks() {
    std::vector<Block> found;
    std::size_t at = 0;
    while (at + 2 <= window_icon_cardinal_count) {
        const std::uint32_t w = window_icon_cardinals[at], h = window_icon_cardinals[at + 1];
        if (std::uint64_t(w) * h > window_icon_cardinal_count - at - 2) return {};
        found.push_back({w, h, &window_icon_cardinals[at + 2]});
        at += 2 + std::size_t(w) * h;
    }
    if (at != window_icon_cardinal_count) return {};
    return found;
}

TEST(WindowIcon, HoldsABlockOfEverySizeAskedForAndNothingElse) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> read, asked;
    for (const Block& b : blocks()) read.emplace_back(b.w, b.h);
    for (int size : kSizes) asked.emplace_back(size, size);
    EXPECT_EQ(read, asked) << "the blocks' widths and heights, or none when the count does not add up";
}

// The PNG's pixels as 0xAARRGGBB, or none when it does not load.
std::vector<std::uint32_t> png_argb(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
    png.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return {};
    std::vector<std::uint32_t> argb;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        argb.push_back(std::uint32_t(rgba[i + 3]) << 24 | std::uint32_t(rgba[i]) << 16 |
                       std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return argb;
}

class WindowIconPicture : public Mkdata, public ::testing::WithParamInterface<int> {};

TEST_P(WindowIconPicture, IsTheDesktopIconOfItsSize) {
    const int size = GetParam();
    const std::string side = std::to_string(size);
    ASSERT_EQ(run("--icons '" + dir + "' " + side), 0);
    const std::vector<std::uint32_t> desktop = png_argb(dir + "/" + side + "x" + side + ".png");
    ASSERT_EQ(desktop.size(), std::size_t(size) * size) << "the desktop icon did not load";

    const Block* block = nullptr;
    const std::vector<Block> all = blocks();
    for (const Block& b : all)
        if (b.w == std::uint32_t(size) && b.h == std::uint32_t(size)) block = &b;
    ASSERT_NE(block, nullptr) << "no " << side << "x" << side << " block";

    int differing = 0;
    for (int i = 0; i < size * size; i++)
        if (block->pixels[i] != desktop[i] && differing++ == 0)
            ADD_FAILURE() << "first difference at (" << i % size << ", " << i / size << "): window 0x" << std::hex
                          << block->pixels[i] << ", desktop 0x" << desktop[i];
    EXPECT_EQ(differing, 0) << "pixels differ";
    // Two empty pictures would be equal too: the stones fill the middle and
    // leave the corners clear.
    EXPECT_EQ(block->pixels[0] >> 24, 0u) << "top-left corner";
    EXPECT_EQ(block->pixels[size / 2 * size + size / 2] >> 24, 0xffu) << "middle";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowIconPicture, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<int>& size) { return std::to_string(size.param); });

}  // namespace
