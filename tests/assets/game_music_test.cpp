// SPDX-License-Identifier: GPL-3.0-or-later
// The game loops its music from beat 33 to beat 241, so the piece in the
// pack must last at least that long.
#include "assets.h"
#include "built_pack.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Reads MIDI track data (events after the MTrk header) and returns the tick
// of its last event.
class TrackReader {
public:
    TrackReader(const unsigned char* data, int len) : data_(data), len_(len) {}

    long last_tick() {
        long tick = 0;
        int status = 0;
        while (pos_ < len_) {
            tick += number();
            const int first = byte();
            if (first == 0xFF) {
                const int type = byte();
                skip(number());
                if (type == 0x2F) break;  // end of track
            } else if (first == 0xF0 || first == 0xF7) {
                skip(number());
            } else {
                if (first & 0x80) {
                    status = first;
                } else {
                    pos_--;  // running status: the byte was data
                }
                if (status == 0) throw std::runtime_error("data before any status byte");
                const int kind = status & 0xF0;
                skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2);
            }
        }
        return tick;
    }

private:
    int byte() {
        if (pos_ >= len_) throw std::runtime_error("track ends inside an event");
        return data_[pos_++];
    }
    long number() {  // a variable-length quantity
        long n = 0;
        int b;
        do {
            b = byte();
            n = (n << 7) | (b & 0x7F);
        } while (b & 0x80);
        return n;
    }
    void skip(long n) {
        if (n < 0 || pos_ + n > len_) throw std::runtime_error("event runs past the track");
        pos_ += int(n);
    }

    const unsigned char* data_;
    int len_;
    int pos_ = 0;
};

TEST_F(BuiltPack, GameMusicLastsPastTheEndOfItsLoop) {
    const MIDI* music = static_cast<const MIDI*>(built_pack()[asset::GAME_MUSIC].dat);
    ASSERT_GT(music->divisions, 0);
    long last = 0;
    for (int t = 0; t < MIDI_TRACKS; t++) {
        if (!music->track[t].data) continue;
        TrackReader track(music->track[t].data, music->track[t].len);
        ASSERT_NO_THROW(last = std::max(last, track.last_tick())) << "track " << t;
    }
    EXPECT_GE(double(last) / music->divisions, double(asset::GAME_MUSIC_LOOP_END));
}

}  // namespace
