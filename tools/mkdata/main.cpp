// SPDX-License-Identifier: GPL-3.0-or-later
// mkdata: renders the asset pack data.dat from code.
//
//   mkdata OUTPUT.dat [--midi-dir DIR]
//       writes the pack; with --midi-dir also DIR/game_music.mid and
//       DIR/preview_music.mid.
//   mkdata --icons DIR SIZE...
//       writes the desktop icon as DIR/SIZExSIZE.png for every size.
//   mkdata --window-icon OUTPUT.cpp SIZE...
//       writes the same icon in every size as C++ source defining the
//       cardinals of the window's _NET_WM_ICON property (src/window_icon.h).
//   mkdata --contact-sheet SHEET.bmp PACK.dat
//       loads a pack with Allegro and draws every picture and font of it on
//       one sheet (BMP, PCX or TGA by the extension), to look at.
#include "art.h"
#include "assets.h"
#include "audio.h"
#include "datafile.h"
#include "pack.h"
#include "sheet.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mkdata OUTPUT.dat [--midi-dir DIR]\n"
                 "       mkdata --icons DIR SIZE...\n"
                 "       mkdata --window-icon OUTPUT.cpp SIZE...\n"
                 "       mkdata --contact-sheet SHEET.bmp PACK.dat\n");
    return 2;
}

// The pack and the window icon source are written beside their targets and
// renamed when complete, so that a failed run never leaves a half-written
// file for the build to pick up.  The file is opened before the long
// rendering, so a bad path fails at once.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) : path_(path), partial_(path + ".partial") {
        out_.open(partial_, std::ios::binary | std::ios::trunc);
        if (!out_) throw std::runtime_error("cannot write " + partial_);
    }
    ~OutputFile() {
        if (!done_) std::remove(partial_.c_str());
    }
    void finish(const std::vector<uint8_t>& bytes) {
        finish(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void finish(const std::string& text) { finish(text.data(), text.size()); }

private:
    void finish(const char* data, std::size_t size) {
        out_.write(data, std::streamsize(size));
        out_.close();
        if (!out_) throw std::runtime_error("cannot write " + partial_);
        if (std::rename(partial_.c_str(), path_.c_str()) != 0)
            throw std::runtime_error("cannot rename " + partial_ + " to " + path_);
        done_ = true;
    }

    std::string path_, partial_;
    std::ofstream out_;
    bool done_ = false;
};

void write_music(const std::string& dir) {
    const struct {
        int index;
        const char* file;
    } pieces[] = {{asset::GAME_MUSIC, "game_music.mid"}, {asset::PREVIEW_MUSIC, "preview_music.mid"}};
    for (const auto& p : pieces) {
        const std::string path = dir + "/" + p.file;
        if (!audio::write_midi_file(path, audio::make_midi(p.index)))
            throw std::runtime_error("cannot write " + path);
    }
}

std::uint8_t to_byte(float channel) { return std::uint8_t(std::lround(art::clamp01(channel) * 255.0f)); }

void write_png(const art::Image& img, const std::string& path) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(img.w()) * img.h() * 4);
    for (int y = 0; y < img.h(); y++)
        for (int x = 0; x < img.w(); x++) {
            const art::Colour& c = img.at(x, y);
            for (float channel : {c.r, c.g, c.b, c.a}) rgba.push_back(to_byte(channel));
        }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(img.w());
    png.height = png_uint_32(img.h());
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + png.message);
}

// Every size is read before anything is rendered, so a bad one fails at once.
std::vector<int> icon_sizes(const std::vector<std::string>& texts) {
    std::vector<int> sizes;
    for (const std::string& text : texts) {
        const int size = std::atoi(text.c_str());
        if (size < 16 || size > 1024 || std::to_string(size) != text)
            throw std::runtime_error("no icon size " + text);
        sizes.push_back(size);
    }
    return sizes;
}

int write_icons(const std::string& dir, const std::vector<std::string>& texts) {
    for (int size : icon_sizes(texts)) {
        const std::string side = std::to_string(size);
        write_png(art::game_icon(size), dir + "/" + side + "x" + side + ".png");
    }
    return 0;
}

// A pixel as _NET_WM_ICON holds it: 0xAARRGGBB, straight alpha, each byte
// rounded as in the PNG icons so that both show the same picture.
std::uint32_t argb(const art::Colour& c) {
    return std::uint32_t(to_byte(c.a)) << 24 | std::uint32_t(to_byte(c.r)) << 16 |
           std::uint32_t(to_byte(c.g)) << 8 | std::uint32_t(to_byte(c.b));
}

// One size's block of the property: width, height, then the pixels row by row,
// eight numbers a line.
void append_icon_block(std::string& text, const art::Image& img) {
    const std::string w = std::to_string(img.w()), h = std::to_string(img.h());
    text += "    // " + w + "x" + h + "\n    " + w + ", " + h + ",\n";
    const int count = img.w() * img.h();
    for (int i = 0; i < count; i++) {
        char number[12];
        std::snprintf(number, sizeof number, "0x%08x,", unsigned(argb(img.at(i % img.w(), i / img.w()))));
        text += (i % 8 == 0 ? "    " : " ") + std::string(number) + (i % 8 == 7 || i == count - 1 ? "\n" : "");
    }
}

int write_window_icon(const std::string& path, const std::vector<std::string>& texts) {
    const std::vector<int> sizes = icon_sizes(texts);
    OutputFile file(path);
    std::string text =
        "// SPDX-License-Identifier: GPL-3.0-or-later\n"
        "// Written by mkdata --window-icon: the desktop icon's picture as the\n"
        "// window's _NET_WM_ICON property.  Do not edit; change tools/mkdata/icon.cpp.\n"
        "#include \"window_icon.h\"\n"
        "\n"
        "const std::uint32_t window_icon_cardinals[] = {\n";
    for (int size : sizes) append_icon_block(text, art::game_icon(size));
    text +=
        "};\n"
        "\n"
        "const std::size_t window_icon_cardinal_count = sizeof window_icon_cardinals / sizeof *window_icon_cardinals;\n";
    file.finish(text);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "--contact-sheet")
            return write_contact_sheet(args[2], args[1]) ? 0 : 1;
        if (args.size() >= 3 && args[0] == "--icons")
            return write_icons(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
        if (args.size() >= 3 && args[0] == "--window-icon")
            return write_window_icon(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
        if (args.size() != 1 && !(args.size() == 3 && args[1] == "--midi-dir")) return usage();
        OutputFile pack_file(args[0]);
        if (args.size() == 3) write_music(args[2]);
        pack_file.finish(pack::datafile(pack::build_all()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
}
