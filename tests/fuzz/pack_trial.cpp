// SPDX-License-Identifier: GPL-3.0-or-later
// Runs damaged bytes through the pack check, Allegro's loader and the shape
// check, the way the game's start-up does; makes the packed forms with
// Allegro's own packing writer.
#include "pack_trial.h"

#include "assets.h"
#include "pack_check.h"
#include "pack_fields.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fuzz {

namespace {

// A file in a folder of this process's own, for the loader, which reads
// only files.
const std::string& scratch_path() {
    static const std::string path = [] {
        char folder[] = "/tmp/quarvelin-fuzz-XXXXXX";
        if (!mkdtemp(folder)) throw std::runtime_error("cannot make a scratch folder");
        return std::string(folder) + "/pack.dat";
    }();
    return path;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Draws every glyph of every font and every picture, as the game will.
// (Allegro's MIDI player needs its timers, which need a display; the music's
// rules have their own table of tracks.)
void use_objects(const DATAFILE* pack) {
    BITMAP* canvas = create_bitmap(640, 480);
    for (const DATAFILE* obj = pack; obj->type != DAT_END; obj++) {
        if (obj->type == DAT_FONT) {
            FONT* f = static_cast<FONT*>(obj->dat);
            textout_ex(canvas, f, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`az{|}~", 0, 0, -1, -1);
        } else if (obj->type == DAT_BITMAP) {
            BITMAP* b = static_cast<BITMAP*>(obj->dat);
            if (bitmap_color_depth(b) == 32) draw_trans_sprite(canvas, b, 0, 0);
            else blit(b, canvas, 0, 0, 0, 0, b->w, b->h);
        }
    }
    destroy_bitmap(canvas);
}

std::string through_allegro_writer(const std::string& path, const char* mode,
                                   void (*write)(PACKFILE*, const std::string&), const std::string& bytes) {
    PACKFILE* f = pack_fopen(path.c_str(), mode);
    if (!f) throw std::runtime_error("cannot write " + path);
    write(f, bytes);
    pack_fclose(f);
    return read_file(path);
}

void put(PACKFILE* f, const std::string& bytes, size_t from, size_t to) {
    pack_fwrite(bytes.data() + from, long(to - from), f);
}

}  // namespace

void start_allegro_without_display() {
    static bool started = false;
    if (started) return;
    started = true;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    set_color_conversion(COLORCONV_NONE);
    set_alpha_blender();
}

Outcome try_pack(const std::string& bytes) {
    Outcome outcome;
    char why[200] = "";
    outcome.accepted = asset::pack_is_sound(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why,
                                            sizeof why);
    outcome.why = why;
    if (!outcome.accepted) return outcome;
    write_file(scratch_path(), bytes);
    DATAFILE* pack = load_datafile(scratch_path().c_str());
    outcome.loaded = pack != nullptr;
    outcome.complete = asset::pack_is_complete(pack);
    if (outcome.complete) use_objects(pack);
    if (pack) unload_datafile(pack);
    return outcome;
}

std::string packed_file(const std::string& bytes) {
    // The packing writer writes its own magic before what it is given.
    return through_allegro_writer(scratch_path(), F_WRITE_PACKED,
                                  [](PACKFILE* f, const std::string& b) { put(f, b, 4, b.size()); }, bytes);
}

std::string packed_objects(const std::string& bytes) {
    return through_allegro_writer(scratch_path(), F_WRITE_NOPACK,
                                  [](PACKFILE* f, const std::string& b) {
                                      const PackMap map = map_pack(b);
                                      put(f, b, 4, 12);  // datafile magic and count
                                      for (const Body& body : map.bodies) {
                                          put(f, b, body.record, body.start - 8);  // properties, type
                                          PACKFILE* chunk = pack_fopen_chunk(f, TRUE);
                                          put(chunk, b, body.start, body.end);
                                          pack_fclose_chunk(chunk);
                                      }
                                  },
                                  bytes);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace fuzz
