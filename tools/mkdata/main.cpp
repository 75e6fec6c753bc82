// SPDX-License-Identifier: GPL-3.0-or-later
// mkdata: renders the asset pack data.dat from code.
//
//   mkdata OUTPUT.dat [--midi-dir DIR]
//       writes the pack; with --midi-dir also DIR/game_music.mid and
//       DIR/preview_music.mid.
//   mkdata --icons DIR SIZE...
//       writes the desktop icon as DIR/SIZExSIZE.png for every size.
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
                 "       mkdata --contact-sheet SHEET.bmp PACK.dat\n");
    return 2;
}

// The pack is written beside its target and renamed when complete, so that a
// failed run never leaves a half-written pack for the build to pick up.  The
// file is opened before the long rendering, so a bad path fails at once.
class PackFile {
public:
    explicit PackFile(const std::string& path) : path_(path), partial_(path + ".partial") {
        out_.open(partial_, std::ios::binary | std::ios::trunc);
        if (!out_) throw std::runtime_error("cannot write " + partial_);
    }
    ~PackFile() {
        if (!done_) std::remove(partial_.c_str());
    }
    void finish(const std::vector<uint8_t>& bytes) {
        out_.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out_.close();
        if (!out_) throw std::runtime_error("cannot write " + partial_);
        if (std::rename(partial_.c_str(), path_.c_str()) != 0)
            throw std::runtime_error("cannot rename " + partial_ + " to " + path_);
        done_ = true;
    }

private:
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

int write_icons(const std::string& dir, const std::vector<std::string>& sizes) {
    for (const std::string& text : sizes) {
        const int size = std::atoi(text.c_str());
        if (size < 16 || size > 1024) throw std::runtime_error("no icon size " + text);
        write_png(art::game_icon(size), dir + "/" + text + "x" + text + ".png");
    }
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
        if (args.size() != 1 && !(args.size() == 3 && args[1] == "--midi-dir")) return usage();
        PackFile pack_file(args[0]);
        if (args.size() == 3) write_music(args[2]);
        pack_file.finish(pack::datafile(pack::build_all()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
}
