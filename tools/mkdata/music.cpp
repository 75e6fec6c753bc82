// SPDX-License-Identifier: GPL-3.0-or-later
// The game music and the music-slider preview, written as a small score and
// turned into MIDI tracks.  Only instruments that Debian's freepats patch
// set has are used, since the software MIDI driver plays nothing for a
// missing one.
#include "audio.h"

#include "assets.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace audio {
namespace {

constexpr int DIVISIONS = 96;        // ticks a beat
constexpr int EIGHTH = DIVISIONS / 2;
constexpr int BAR = 4 * DIVISIONS;   // every bar is 4/4
constexpr int BEATS_PER_MINUTE = 112;

// Allegro's looping jumps from tick (loop end - 1) beats back to tick
// (loop start - 1) beats, and the jump replays the events at that tick
// silently.  A note starting exactly on that tick would be lost after the
// first time round, so every note starts one tick after its place on the
// grid (about 5 ms, far below what anyone hears), while notes still end on
// the grid.
constexpr int NOTE_ON_DELAY = 1;

// The game loops from beat 33 to beat 241: eight bars of introduction, then
// 52 bars that repeat for ever.
constexpr int INTRO_BARS = (asset::GAME_MUSIC_LOOP_START - 1) / 4;
constexpr int LOOP_BARS = (asset::GAME_MUSIC_LOOP_END - asset::GAME_MUSIC_LOOP_START) / 4;
static_assert((asset::GAME_MUSIC_LOOP_START - 1) % 4 == 0, "the loop must start on a bar line");
static_assert((asset::GAME_MUSIC_LOOP_END - asset::GAME_MUSIC_LOOP_START) % 4 == 0,
              "the loop must be whole bars long");

// General MIDI programs (counted from 0) that freepats has.
enum Program {
    RHODES = 4,
    FINGER_BASS = 33,
    HARP = 46,
    FLUTE = 73,
    HALO_PAD = 94,
};

// General MIDI drum keys that freepats has.
enum Drum {
    KICK = 36,
    SIDE_STICK = 37,
    CLOSED_HAT = 42,
    OPEN_HAT = 46,
    CRASH = 49,
    SHAKER = 82,
};

// One MIDI channel of the arrangement.
struct Part {
    int channel;
    int program;  // -1 for the drum channel
    int volume;   // controller 7
    int pan;      // controller 10
};

const Part LEAD = {0, FLUTE, 100, 64};
const Part KEYS = {1, RHODES, 96, 72};
const Part ARPEGGIO = {2, HARP, 78, 40};
const Part PAD = {3, HALO_PAD, 62, 88};
const Part BASS = {4, FINGER_BASS, 100, 64};
const Part DRUMS = {9, -1, 80, 64};

// --- Reading the score -----------------------------------------------------

[[noreturn]] void bad_score(const std::string& what) {
    throw std::invalid_argument("music score: " + what);
}

// "c4" is middle C (60); "f#5", "bb3" and so on.
int parse_pitch(const std::string& name) {
    static const int semitone_of[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') bad_score("bad pitch '" + name + "'");
    int pitch = semitone_of[name[0] - 'a'];
    size_t at = 1;
    if (name[at] == '#') pitch++, at++;
    else if (name[at] == 'b') pitch--, at++;
    if (at + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[at])))
        bad_score("bad pitch '" + name + "'");
    return pitch + 12 * (name[at] - '0' + 1);
}

// A note or chord of a melody line; no pitches is a rest.
struct Step {
    std::vector<int> pitches;
    int eighths;
};

// A line is "pitch:length" tokens separated by spaces, lengths in eighths;
// "r:4" is a half-bar rest and "c4+e4+g4:8" a chord held a bar.
std::vector<Step> parse_line(const std::string& line) {
    std::vector<Step> steps;
    std::istringstream in(line);
    std::string token;
    while (in >> token) {
        const size_t colon = token.find(':');
        if (colon == std::string::npos) bad_score("no length in '" + token + "'");
        Step step{{}, std::atoi(token.c_str() + colon + 1)};
        if (step.eighths <= 0) bad_score("bad length in '" + token + "'");
        std::string pitches = token.substr(0, colon);
        if (pitches != "r") {
            std::istringstream chord(pitches);
            std::string name;
            while (std::getline(chord, name, '+')) step.pitches.push_back(parse_pitch(name));
        }
        steps.push_back(step);
    }
    return steps;
}

int eighths_in(const std::vector<Step>& steps) {
    int total = 0;
    for (const Step& s : steps) total += s.eighths;
    return total;
}

// A chord symbol: "C", "Am", "G7", "Bb", "F#m7".
struct Chord {
    int root;                  // pitch class, 0 = C
    std::vector<int> tones;    // pitch classes, root first
};

Chord parse_chord(const std::string& symbol) {
    const std::string name(1, char(std::tolower(static_cast<unsigned char>(symbol[0]))));
    size_t at = 1;
    std::string accidental;
    if (at < symbol.size() && (symbol[at] == '#' || symbol[at] == 'b')) accidental = symbol[at++];
    const int root = parse_pitch(name + accidental + "0") % 12;
    const bool minor = at < symbol.size() && symbol[at] == 'm';
    if (minor) at++;
    const bool seventh = at < symbol.size() && symbol[at] == '7';
    if (seventh) at++;
    if (at != symbol.size()) bad_score("bad chord '" + symbol + "'");
    Chord chord{root, {root, (root + (minor ? 3 : 4)) % 12, (root + 7) % 12}};
    if (seventh) chord.tones.push_back((root + 10) % 12);
    return chord;
}

std::vector<Chord> parse_chords(const std::string& symbols) {
    std::vector<Chord> chords;
    std::istringstream in(symbols);
    std::string symbol;
    while (in >> symbol) chords.push_back(parse_chord(symbol));
    return chords;
}

// The lowest note of pitch class `pc` at or above `floor`.
int lift(int pc, int floor) { return floor + ((pc - floor) % 12 + 12) % 12; }

// --- Writing MIDI events ---------------------------------------------------

struct Event {
    int tick;
    int order;  // at the same tick: set-up first, then note-offs, then note-ons
    std::vector<uint8_t> bytes;
};

class Track {
public:
    void add(int tick, int order, std::vector<uint8_t> bytes) {
        events_.push_back({tick, order, std::move(bytes)});
    }

    void note(const Part& part, int start, int length, int pitch, int velocity) {
        if (pitch < 0 || pitch > 127) bad_score("note out of range");
        const auto ch = uint8_t(part.channel);
        add(start + NOTE_ON_DELAY, 2, {uint8_t(0x90 | ch), uint8_t(pitch), uint8_t(velocity)});
        add(start + length, 1, {uint8_t(0x80 | ch), uint8_t(pitch), 0});
    }

    void set_up(const Part& part) {
        const auto ch = uint8_t(part.channel);
        if (part.program >= 0) add(0, 0, {uint8_t(0xC0 | ch), uint8_t(part.program)});
        add(0, 0, {uint8_t(0xB0 | ch), 7, uint8_t(part.volume)});
        add(0, 0, {uint8_t(0xB0 | ch), 10, uint8_t(part.pan)});
    }

    // The raw track: delta times and events, closed by end-of-track at
    // `end` (or at the last event, if later).
    std::vector<uint8_t> encode(int end) const {
        std::vector<Event> sorted = events_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> out;
        int now = 0;
        for (const Event& e : sorted) {
            put_delta(out, e.tick - now);
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
            now = e.tick;
        }
        put_delta(out, std::max(0, end - now));
        out.insert(out.end(), {0xFF, 0x2F, 0x00});
        return out;
    }

private:
    static void put_delta(std::vector<uint8_t>& out, int ticks) {
        uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = uint8_t(ticks & 0x7F);
            ticks >>= 7;
        } while (ticks > 0);
        while (n-- > 0) out.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
    }

    std::vector<Event> events_;
};

Track conductor() {
    Track t;
    const int micros = 60000000 / BEATS_PER_MINUTE;
    t.add(0, 0, {0xFF, 0x51, 0x03, uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)});
    t.add(0, 0, {0xFF, 0x58, 0x04, 4, 2, 24, 8});  // 4/4
    return t;
}

// --- The arrangement -------------------------------------------------------

enum class Groove { None, Hats, Light, Full };

struct Section {
    const char* chords;  // one chord a bar
    const char* lead;    // the tune, or "" for none
    const Part* voice;   // who plays the tune
    Groove groove;
    bool bass;
};

// Where a section lies: its first tick and its length in bars.
struct Placement {
    int start;
    int bars;
};

void play_lead(Track& t, const Section& s, const Placement& at) {
    const std::vector<Step> steps = parse_line(s.lead);
    if (eighths_in(steps) != at.bars * 8)
        bad_score(std::string("tune '") + s.lead + "' does not fill its bars");
    int tick = at.start;
    for (const Step& step : steps) {
        for (int pitch : step.pitches) t.note(*s.voice, tick, step.eighths * EIGHTH, pitch, 84);
        tick += step.eighths * EIGHTH;
    }
}

// Harp eighths up and down the chord, from its root below middle C.
void play_arpeggio(Track& t, const Chord& chord, int bar_start) {
    std::vector<int> ladder;
    const int root = lift(chord.root, 48);
    for (int octave = 0; ladder.size() < 5; octave += 12)
        for (int pc : chord.tones)
            if (ladder.size() < 5) ladder.push_back(lift(pc, root) + octave);
    std::sort(ladder.begin(), ladder.end());
    static const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int i = 0; i < 8; i++)
        t.note(ARPEGGIO, bar_start + i * EIGHTH, EIGHTH, ladder[size_t(pattern[i])], i == 0 ? 64 : 52);
}

// A soft held chord around middle C.
void play_pad(Track& t, const Chord& chord, int bar_start) {
    for (int pc : chord.tones) t.note(PAD, bar_start, BAR, lift(pc, 55), 44);
}

// Root, root, fifth, octave: a gentle walking figure.
void play_bass(Track& t, const Chord& chord, int bar_start) {
    const int root = lift(chord.root, 40);
    t.note(BASS, bar_start, 3 * EIGHTH, root, 84);
    t.note(BASS, bar_start + 3 * EIGHTH, EIGHTH, root, 66);
    t.note(BASS, bar_start + 4 * EIGHTH, 2 * EIGHTH, root + 7, 74);
    t.note(BASS, bar_start + 6 * EIGHTH, 2 * EIGHTH, root + 12, 70);
}

void hit(Track& t, int tick, int drum, int velocity) { t.note(DRUMS, tick, EIGHTH / 2, drum, velocity); }

// One bar of drums; `last` marks the bar before a new phrase.
void play_drums(Track& t, Groove groove, int bar_start, bool last) {
    if (groove == Groove::None) return;
    for (int i = 0; i < 8; i++) {
        const bool open = groove == Groove::Full && last && i == 7;
        hit(t, bar_start + i * EIGHTH, open ? OPEN_HAT : CLOSED_HAT, i % 2 == 0 ? 42 : 30);
    }
    if (groove == Groove::Hats) return;
    hit(t, bar_start, KICK, 72);
    hit(t, bar_start + 2 * DIVISIONS, KICK, 64);
    hit(t, bar_start + DIVISIONS, SIDE_STICK, 52);
    hit(t, bar_start + 3 * DIVISIONS, SIDE_STICK, 52);
    if (groove == Groove::Light) return;
    hit(t, bar_start + 5 * EIGHTH, KICK, 50);
    for (int i = 0; i < 4; i++) hit(t, bar_start + i * DIVISIONS + EIGHTH, SHAKER, 34);
}

struct Arrangement {
    Track lead, keys, arpeggio, pad, bass, drums;

    Arrangement() {
        lead.set_up(LEAD);
        keys.set_up(KEYS);
        arpeggio.set_up(ARPEGGIO);
        pad.set_up(PAD);
        bass.set_up(BASS);
        drums.set_up(DRUMS);
    }

    // Lays `s` down from bar `first_bar`; returns the bar after it.
    int add(const Section& s, int first_bar) {
        const std::vector<Chord> chords = parse_chords(s.chords);
        const Placement at{first_bar * BAR, int(chords.size())};
        if (*s.lead) play_lead(s.voice == &KEYS ? keys : lead, s, at);
        for (int i = 0; i < at.bars; i++) {
            const int bar_start = at.start + i * BAR;
            play_arpeggio(arpeggio, chords[size_t(i)], bar_start);
            play_pad(pad, chords[size_t(i)], bar_start);
            if (s.bass) play_bass(bass, chords[size_t(i)], bar_start);
            play_drums(drums, s.groove, bar_start, i % 4 == 3);
        }
        return first_bar + at.bars;
    }

    MidiData finish(int end) const {
        MidiData midi{DIVISIONS, {}};
        for (const Track* t : {&lead, &keys, &arpeggio, &pad, &bass, &drums})
            midi.tracks.push_back(t->encode(end));
        midi.tracks.insert(midi.tracks.begin(), conductor().encode(end));
        return midi;
    }
};

// The tune, in C major.  The introduction and every section that comes
// before the return to the top end on G, so the jump from the turnaround
// back to the first theme is the same step as the one out of the
// introduction.
const Section INTRO_HARP = {"C Am F G", "", &LEAD, Groove::None, false};
const Section INTRO_HINT = {"C Am F G7", "e5:4 g5:4 a5:4 e5:4 f5:4 a5:4 g5:4 f5:2 d5:2", &KEYS,
                            Groove::Hats, true};
const Section THEME = {"C Am F G C Am F G",
                       "e5:2 g5:2 e5:1 d5:1 c5:2 a4:2 c5:2 e5:4 "
                       "f5:2 e5:1 d5:1 c5:2 a4:2 b4:2 d5:2 g5:4 "
                       "e5:2 g5:2 e5:1 d5:1 c5:2 a4:2 c5:2 e5:2 a5:2 "
                       "g5:2 f5:1 e5:1 d5:2 c5:2 d5:6 r:2",
                       &LEAD, Groove::Light, true};
const Section THEME_ANSWER = {"C Am F G Em Am Dm G",
                              "e5:2 g5:2 e5:1 d5:1 c5:2 a4:2 c5:2 e5:4 "
                              "f5:2 e5:1 d5:1 c5:2 a4:2 b4:2 d5:2 g5:4 "
                              "b4:2 e5:2 g5:3 e5:1 c6:2 b5:1 a5:1 e5:4 "
                              "f5:2 e5:1 d5:1 a4:4 b4:2 c5:1 d5:1 g4:4",
                              &LEAD, Groove::Full, true};
const Section RISE = {"F G Em Am F G Dm G",
                      "a5:4 g5:2 f5:2 g5:3 f5:1 e5:2 d5:2 e5:4 g5:2 b5:2 a5:6 r:2 "
                      "a5:2 c6:2 a5:2 f5:2 g5:2 b5:2 d6:2 b5:2 a5:2 f5:2 d5:2 f5:2 g5:6 r:2",
                      &LEAD, Groove::Full, true};
const Section BRIDGE = {"Am Em F C Dm Am F G",
                        "a4:4 c5:2 e5:2 d5:4 b4:4 c5:4 a4:2 f4:2 g4:6 r:2 "
                        "f4:2 a4:2 d5:2 f5:2 e5:4 c5:4 d5:2 c5:2 a4:2 c5:2 b4:6 r:2",
                        &KEYS, Groove::Light, true};
const Section TURNAROUND = {"F G F G7", "c5:4 a4:4 b4:4 d5:4 a4:2 c5:2 f5:4 d5:4 r:4", &LEAD,
                            Groove::Full, true};
// Heard only when the music is played without its loop.
const Section ENDING = {"C", "c5+e5:8", &LEAD, Groove::None, true};

MidiData game_music() {
    Arrangement a;
    int bar = 0;
    bar = a.add(INTRO_HARP, bar);
    bar = a.add(INTRO_HINT, bar);
    if (bar != INTRO_BARS) bad_score("the introduction is not 8 bars");
    for (const Section* s : {&THEME, &THEME_ANSWER, &RISE, &THEME, &BRIDGE, &RISE, &TURNAROUND})
        bar = a.add(*s, bar);
    if (bar != INTRO_BARS + LOOP_BARS) bad_score("the looped part is not 52 bars");
    a.drums.note(DRUMS, INTRO_BARS * BAR, DIVISIONS, CRASH, 56);
    bar = a.add(ENDING, bar);
    return a.finish(bar * BAR);
}

// The first bar of the theme, ending on the tonic: about two seconds.
MidiData preview_music() {
    Arrangement a;
    const Section opening = {"C", "e5:2 g5:2 e5:1 d5:1 c5:2", &LEAD, Groove::None, true};
    return a.finish(a.add(opening, 0) * BAR);
}

void put_u32(std::FILE* f, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    std::fwrite(b, 1, 4, f);
}

void put_u16(std::FILE* f, unsigned v) {
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    std::fwrite(b, 1, 2, f);
}

}  // namespace

MidiData make_midi(int index) {
    switch (index) {
    case asset::GAME_MUSIC: return game_music();
    case asset::PREVIEW_MUSIC: return preview_music();
    default: throw std::invalid_argument("no music at asset index " + std::to_string(index));
    }
}

bool write_midi_file(const std::string& path, const MidiData& midi) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    std::fwrite("MThd", 1, 4, f.get());
    put_u32(f.get(), 6);
    put_u16(f.get(), 1);  // several tracks played together
    put_u16(f.get(), unsigned(midi.tracks.size()));
    put_u16(f.get(), unsigned(midi.divisions));
    for (const std::vector<uint8_t>& track : midi.tracks) {
        std::fwrite("MTrk", 1, 4, f.get());
        put_u32(f.get(), uint32_t(track.size()));
        std::fwrite(track.data(), 1, track.size(), f.get());
    }
    return !std::ferror(f.get()) && std::fclose(f.release()) == 0;
}

}  // namespace audio
