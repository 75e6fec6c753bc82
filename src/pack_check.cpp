// SPDX-License-Identifier: GPL-3.0-or-later
// The asset pack check: "data.dat" read object by object with the rules of
// Allegro's datafile loader (datafile.c) and of the MIDI player and patch
// scanner (midi.c) that later read the music, so that nothing they would
// misread ever reaches them.
#include "pack_check.h"

#include "assets.h"

#include <allegro.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace asset {

namespace {

// The first fault found; thrown from wherever the reading stands and caught
// by pack_file_is_sound, so the readers below stay straight lines.
struct Refusal {
    std::string why;
};

[[noreturn]] void refuse(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw Refusal{text};
}

// The loader reads nested datafiles by recursion; the game's pack has none,
// and a file of thousands of nested headers would exhaust its stack.
constexpr int MAX_NESTING = 4;
// The game's pack is under 3 MB; a file many times larger is no pack of ours
// and is not read into memory.
constexpr size_t LARGEST_PACK = size_t(64) << 20;
// Font ranges are Unicode code points.
constexpr int32_t LAST_CHARACTER = 0x10FFFF;

// ---------------------------------------------------------------------------
// The file's bytes as the loader receives them from Allegro's packfile
// functions, and the chunks objects are stored in.

// Bytes read front to back in the loader's byte order: a file, a nested
// datafile or one object's body.  Reading past the end is a refusal.
class Stream {
public:
    Stream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit Stream(const std::vector<uint8_t>& bytes) : Stream(bytes.data(), bytes.size()) {}

    uint64_t left() const { return size_ - pos_; }
    const uint8_t* take(uint64_t n, const char* what) {
        if (n > left())
            refuse("it ends inside %s (%llu bytes needed, %llu left)", what, (unsigned long long)n,
                   (unsigned long long)left());
        const uint8_t* at = data_ + pos_;
        pos_ += size_t(n);
        return at;
    }
    int byte(const char* what) { return *take(1, what); }
    // As pack_mgetw: 0 to 65535; the loader keeps some in a short.
    int word(const char* what) {
        const uint8_t* b = take(2, what);
        return b[0] << 8 | b[1];
    }
    // As pack_mgetl, stored by the loader in an int.
    int32_t dword(const char* what) {
        const uint8_t* b = take(4, what);
        return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
    }
    // The next byte, or -1 at the end, as pack_getc.
    int next() { return pos_ < size_ ? data_[pos_++] : -1; }
    // The loader ignores what follows an object's data; a writer never
    // leaves any, so anything there means a damaged size before it.
    void expect_end() const {
        if (left() != 0) refuse("%llu bytes follow its data", (unsigned long long)left());
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Allegro's LZSS unpacker (lzss_read), which reads a packed file or chunk
// from its parent until it has made the bytes asked for and then stops, so
// the bytes after it are read from where it stopped.  Its ring starts with
// only its first N - F bytes cleared: a reference to the others before they
// are written copies whatever the heap held, which the check cannot know,
// so it is refused.
class Unpacker {
public:
    // Up to `wanted` bytes unpacked from `in`; fewer when `in` ends first.
    std::vector<uint8_t> unpack(Stream& in, uint64_t wanted) {
        std::vector<uint8_t> out;
        written_.assign(RING, false);
        std::fill(written_.begin(), written_.begin() + (RING - LONGEST), true);
        unsigned r = RING - LONGEST, flags = 0;
        while (out.size() < wanted) {
            flags >>= 1;
            if (!(flags & 256)) {
                const int c = in.next();
                if (c < 0) break;
                flags = unsigned(c) | 0xFF00;
            }
            if (flags & 1) {
                const int c = in.next();
                if (c < 0) break;
                put(out, r, uint8_t(c));
                continue;
            }
            const int low = in.next(), high = in.next();
            if (low < 0 || high < 0) break;
            const unsigned from = unsigned(low) | (unsigned(high) & 0xF0) << 4;
            const unsigned length = (unsigned(high) & 0x0F) + THRESHOLD + 1;
            for (unsigned k = 0; k < length && out.size() < wanted; k++) {
                const unsigned at = (from + k) & (RING - 1);
                if (!written_[at]) refuse("packed data refers to bytes never unpacked");
                put(out, r, ring_[at]);
            }
        }
        return out;
    }

private:
    static constexpr unsigned RING = 4096, LONGEST = 18, THRESHOLD = 2;

    void put(std::vector<uint8_t>& out, unsigned& r, uint8_t c) {
        ring_[r] = c;
        written_[r] = true;
        r = (r + 1) & (RING - 1);
        out.push_back(c);
    }

    uint8_t ring_[RING] = {};
    std::vector<bool> written_;
};

// One object's data: pack_fopen_chunk reads a stored size, which nothing
// uses, and the data's size, negative when packed.  The loader then reads
// the data and skips what it left.
std::vector<uint8_t> read_chunk(Stream& parent) {
    parent.dword("an object's stored size");
    const int32_t size = parent.dword("an object's size");
    if (size >= 0) {
        const uint8_t* data = parent.take(uint64_t(size), "an object's data");
        return std::vector<uint8_t>(data, data + size);
    }
    // -2^31 cannot be negated: the loader would read nothing.
    if (size == INT32_MIN) refuse("its data is %d bytes long", size);
    std::vector<uint8_t> data = Unpacker().unpack(parent, uint64_t(-int64_t(size)));
    if (data.size() != uint64_t(-int64_t(size)))
        refuse("the file ends after %zu of its %d packed bytes", data.size(), -size);
    return data;
}

// Allegro ends its lists of objects and of properties with an entry of type
// DAT_END: a stored object or property of that type cuts the list short,
// and what follows is never freed (or, for objects, never seen).
void refuse_end_marker(int32_t type, const char* what) {
    if (type == DAT_END) refuse("%s of type -1, the end marker of Allegro's lists", what);
}

void skip_property(Stream& f) {
    refuse_end_marker(f.dword("a property's type"), "a property");
    const int32_t size = f.dword("a property's size");
    if (size < 0) refuse("a property of %d bytes", size);
    f.take(uint64_t(size), "a property");
}

// ---------------------------------------------------------------------------
// Objects' bodies, read as the reader the loader registers for their type.

// Bytes per pixel as read_bitmap reads them; a negative depth means an
// alpha byte after each pixel.  0 for depths the game never stores (the
// loader's planar and odd depths).
int stored_pixel_bytes(int bits) {
    switch (bits) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24:
    case 32: return 3;
    case -24:
    case -32: return 4;
    default: return 0;
    }
}

struct PictureSize {
    int w, h;
};

// A picture as read_bitmap reads it after its depth: width, height, pixels.
PictureSize read_picture(Stream& b, int bits) {
    const int pixel_bytes = stored_pixel_bytes(bits);
    if (!pixel_bytes) refuse("a picture of %d bits", bits);
    const int w = b.word("the width"), h = b.word("the height");
    if (w == 0 || h == 0) refuse("a picture of %dx%d pixels", w, h);
    b.take(uint64_t(w) * uint64_t(h) * uint64_t(pixel_bytes), "the pixels");
    return {w, h};
}

struct BitmapHeader {
    int bits;
    PictureSize size;
};

BitmapHeader read_bitmap(Stream& b) {
    const int bits = int16_t(b.word("the colour depth"));
    return {bits, read_picture(b, bits)};
}

void read_mono_glyph(Stream& b) {
    const int w = b.word("a glyph's width"), h = b.word("a glyph's height");
    b.take(uint64_t((w + 7) / 8) * uint64_t(h), "a glyph");
}

struct FontFormat {
    bool colour;
    int depth;  // of the colour glyphs
};

// The current font format: ranges of glyphs, all mono or all colour (the
// loader keeps one drawing method for the whole font, so a mix is drawn and
// freed with the wrong one, and a font without ranges has none at all).
FontFormat read_font(Stream& b) {
    if (int16_t(b.word("the font's format")) != 0) refuse("a font in an old format");
    const int ranges = b.word("the number of ranges");
    if (ranges == 0) refuse("a font without ranges");
    FontFormat format{};
    for (int r = 0; r < ranges; r++) {
        int depth = b.byte("a range's depth");
        const bool colour = depth != 1 && depth != 255;
        if (depth == 0) depth = 8;  // how older writers marked colour
        if (r == 0) format = {colour, depth};
        if (colour != format.colour) refuse("a font mixing mono and colour ranges");
        const int32_t first = b.dword("a range's first character");
        const int32_t last = b.dword("a range's last character");
        if (first < 0 || last < first || last > LAST_CHARACTER)
            refuse("a range of characters %d to %d", first, last);
        // Every glyph takes four bytes at least: this bounds the loop.
        const int64_t glyphs = int64_t(last) - first + 1;
        if (uint64_t(glyphs) * 4 > b.left()) refuse("a range of %lld glyphs in %llu bytes", (long long)glyphs,
                                                    (unsigned long long)b.left());
        for (int64_t g = 0; g < glyphs; g++) {
            if (colour)
                read_picture(b, depth);
            else
                read_mono_glyph(b);
        }
    }
    return format;
}

void read_sample(Stream& b) {
    const int bits = int16_t(b.word("the sample's bits"));
    const int channels = bits < 0 ? 2 : 1;
    const int depth = std::abs(bits);
    if (depth != 8 && depth != 16) refuse("a sample of %d bits", bits);
    if (b.word("the frequency") == 0) refuse("a sample of 0 Hz");
    const uint32_t length = uint32_t(b.dword("the length"));
    if (length == 0) refuse("an empty sample");
    b.take(uint64_t(length) * channels * (depth / 8), "the sound");
}

void read_midi(Stream& b) {
    // The player divides by it.
    if (b.word("the divisions") == 0) refuse("music of 0 divisions a beat");
    for (int t = 0; t < MIDI_TRACKS; t++) {
        const int32_t length = b.dword("a track's length");
        if (length < 0) refuse("track %d of %d bytes", t, length);
        if (length == 0) continue;
        const uint8_t* track = b.take(uint64_t(length), "a track");
        if (!midi_track_is_sound(track, size_t(length))) refuse("track %d cannot be played safely", t);
    }
}

// What the table in assets.h asks of an object, at the byte level; the
// check of the loaded pack (pack_is_complete) looks at the rest.
void match_shape(int32_t type, const std::vector<uint8_t>& bytes, const Shape& shape) {
    if (shape.kind == Kind::Unused) return;
    if (type != datafile_type_of(shape.kind)) refuse("it is not of the kind the game needs");
    Stream b(bytes);
    switch (shape.kind) {
    case Kind::RgbaBitmap:
    case Kind::Bitmap32:
    case Kind::Bitmap8: {
        const int bits = shape.kind == Kind::RgbaBitmap ? -32 : shape.kind == Kind::Bitmap32 ? 32 : 8;
        const BitmapHeader header = read_bitmap(b);
        if (header.bits != bits || header.size.w != shape.w || header.size.h != shape.h)
            refuse("a picture of %dx%d at %d bits, not %dx%d at %d bits", header.size.w, header.size.h,
                   header.bits, shape.w, shape.h, bits);
        return;
    }
    case Kind::ColourFont: {
        const FontFormat format = read_font(b);
        if (!format.colour || format.depth != 8) refuse("not a font of 8-bit colour glyphs");
        return;
    }
    case Kind::Palette:
        if (bytes.size() != sizeof(PALETTE)) refuse("a palette of %zu bytes", bytes.size());
        return;
    default:
        return;
    }
}

// The body of one object that is not a datafile, by its type, as the reader
// the loader registers for that type reads it.
void check_body(int32_t type, const std::vector<uint8_t>& bytes) {
    Stream b(bytes);
    switch (type) {
    case DAT_BITMAP: read_bitmap(b); break;
    case DAT_FONT: read_font(b); break;
    case DAT_SAMPLE: read_sample(b); break;
    case DAT_MIDI: read_midi(b); break;
    case DAT_RLE_SPRITE:
    case DAT_C_SPRITE:
    case DAT_XC_SPRITE: refuse("a kind of sprite the game never stores");
    default: return;  // kept as plain bytes: palettes and data
    }
    b.expect_end();
}

void check_objects(Stream& f, int nesting, const std::string& prefix);

// One object as load_file_object reads it: its properties, its type, its
// data.  `number` names it in a refusal: "12", or "36.2" inside a nested
// datafile.
void check_object(Stream& f, int nesting, const std::string& number, const Shape* shape) {
    try {
        int32_t type = f.dword("an object's type");
        while (type == DAT_PROPERTY) {
            skip_property(f);
            type = f.dword("an object's type");
        }
        refuse_end_marker(type, "an object");
        const std::vector<uint8_t> bytes = read_chunk(f);
        if (type == DAT_FILE) {
            if (shape && shape->kind != Kind::Unused) refuse("it is not of the kind the game needs");
            if (nesting >= MAX_NESTING) refuse("datafiles nested over %d deep", MAX_NESTING);
            Stream nested(bytes);
            check_objects(nested, nesting + 1, number + ".");
            nested.expect_end();
            return;
        }
        check_body(type, bytes);
        if (shape) match_shape(type, bytes, *shape);
    } catch (Refusal& refusal) {
        const std::string name = shape ? std::string(" (") + shape->name + ")" : "";
        refusal.why = "object " + number + name + ": " + refusal.why;
        throw;
    }
}

// The objects of one datafile after its magic: a count, then the objects.
// Objects of the outer datafile are held to the table of assets.h.
void check_objects(Stream& f, int nesting, const std::string& prefix) {
    const int32_t count = f.dword("the object count");
    if (count < 0) refuse("a count of %d objects", count);
    if (nesting == 0 && count < COUNT) refuse("the pack holds %d objects, %d are needed", count, int(COUNT));
    for (int32_t i = 0; i < count; i++) {
        const Shape* shape = nesting == 0 && i < COUNT ? &shapes[i] : nullptr;
        check_object(f, nesting, prefix + std::to_string(i), shape);
    }
}

// What pack_fopen(F_READ_PACKED) hands the loader: the bytes after a
// packfile magic, unpacked when the magic says so.
std::vector<uint8_t> packfile_contents(const uint8_t* data, size_t size) {
    Stream file(data, size);
    const int32_t magic = file.dword("the packfile magic");
    if (magic == int32_t(F_NOPACK_MAGIC)) {
        const uint8_t* rest = file.take(file.left(), "the datafile");
        return std::vector<uint8_t>(rest, rest + (size - 4));
    }
    if (magic == int32_t(F_PACK_MAGIC)) return Unpacker().unpack(file, UINT64_MAX);
    refuse("not a packfile");
}

void check_pack(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> contents = packfile_contents(data, size);
    Stream f(contents);
    if (f.dword("the datafile's magic") != int32_t(DAT_MAGIC)) refuse("not a datafile");
    check_objects(f, 0, "");
    if (f.left() != 0) refuse("bytes follow the last object");
}

// The whole file, or a refusal when it cannot be read or is larger than any
// pack the game makes.
std::vector<uint8_t> read_file(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) refuse("cannot be opened");
    std::vector<uint8_t> bytes;
    uint8_t block[1 << 16];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.insert(bytes.end(), block, block + got);
        if (bytes.size() > LARGEST_PACK) break;
    }
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) refuse("cannot be read");
    if (bytes.size() > LARGEST_PACK) refuse("over %zu bytes long", LARGEST_PACK);
    return bytes;
}

// ---------------------------------------------------------------------------
// MIDI tracks.  The player (process_midi_event) and the patch scanner
// (load_patches) walk a track differently and neither looks at its length.

class TrackReader {
public:
    TrackReader(const unsigned char* track, size_t size) : track_(track), size_(size) {}

    bool at_end() const { return pos_ >= size_; }
    bool has(size_t n) const { return n <= size_ - std::min(pos_, size_); }
    size_t pos() const { return pos_; }
    void move_to(size_t pos) { pos_ = pos; }
    unsigned char peek(size_t ahead = 0) const { return track_[pos_ + ahead]; }
    void advance(size_t n) { pos_ += n; }

    // A variable-length number as parse_var_len reads it: false when it
    // runs past the track or over the four bytes MIDI allows.
    bool var_len(unsigned long& value) {
        value = 0;
        for (int n = 0; n < 4; n++) {
            if (at_end()) return false;
            const unsigned char b = track_[pos_++];
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // Skips a variable-length number and that many bytes.
    bool skip_block() {
        unsigned long length;
        if (!var_len(length) || !has(length)) return false;
        advance(length);
        return true;
    }

private:
    const unsigned char* track_;
    size_t size_;
    size_t pos_ = 0;
};

bool is_data_byte(unsigned char b) { return b < 0x80; }

// Data bytes of a channel message after its status, by the status' top nibble.
int channel_data_bytes(unsigned char status) {
    switch (status >> 4) {
    case 0x8: case 0x9: case 0xA: case 0xB: case 0xE: return 2;
    case 0xC: case 0xD: return 1;
    default: return 0;
    }
}

// The player's walk: a delta time, then events each followed by a delta
// time, until an end-of-track event.  It reads two bytes past every status
// before it knows what the event is.
bool player_reads_inside(const unsigned char* track, size_t size) {
    TrackReader r(track, size);
    unsigned long delta;
    if (!r.var_len(delta)) return false;
    unsigned char running = 0;
    for (;;) {
        if (r.at_end()) return false;  // no end-of-track event
        unsigned char status = r.peek();
        if (is_data_byte(status)) {
            if (running == 0) return false;  // running status with no status before
            if (!r.has(2)) return false;
            status = running;
        } else {
            if (!r.has(3)) return false;
            r.advance(1);
            if (status != 0xF0 && status != 0xF7 && status != 0xFF) running = status;
        }
        if (status < 0xF0) {
            const int n = channel_data_bytes(status);
            if (!r.has(n)) return false;
            for (int k = 0; k < n; k++)
                if (!is_data_byte(r.peek(k))) return false;
            r.advance(n);
        } else if (status == 0xF0 || status == 0xF7) {
            if (!r.skip_block()) return false;
        } else if (status == 0xF2) {
            r.advance(2);
        } else if (status == 0xF3) {
            r.advance(1);
        } else if (status == 0xFF) {
            const unsigned char meta = r.peek();
            r.advance(1);
            unsigned long length;
            if (!r.var_len(length)) return false;
            if (meta == 0x2F) return true;  // end of track: the player stops here
            // A tempo change reads three bytes whatever its length says.
            if (meta == 0x51 && length != 3) return false;
            if (!r.has(length)) return false;
            r.advance(length);
        }
        if (r.at_end() || !r.var_len(delta)) return false;
    }
}

// The patch scanner's walk over the whole track: it starts with an event
// where the player starts with a delta time, notes every program and drum
// in a table of 128, and reads a time after each event.
bool patch_scan_reads_inside(const unsigned char* track, size_t size) {
    TrackReader r(track, size);
    unsigned char running = 0;
    while (!r.at_end()) {
        unsigned char event = r.peek();
        if (!is_data_byte(event)) {
            r.advance(1);
            if (event != 0xF0 && event != 0xF7 && event != 0xFF) running = event;
        } else {
            event = running;
        }
        // A program, and a note on the drum channel, index tables of 128.
        const bool indexes_table = event >> 4 == 0xC || (event >> 4 == 0x9 && (event & 0x0F) == 9);
        if (indexes_table && (r.at_end() || !is_data_byte(r.peek()))) return false;
        switch (event >> 4) {
        case 0xC: case 0xD: r.advance(1); break;
        case 0x8: case 0x9: case 0xA: case 0xB: case 0xE: r.advance(2); break;
        case 0xF:
            if (event == 0xF0 || event == 0xF7) {
                unsigned long length;
                if (!r.var_len(length)) return false;
                r.advance(length);
            } else if (event == 0xF2) {
                r.advance(2);
            } else if (event == 0xF3) {
                r.advance(1);
            } else if (event == 0xFF) {
                r.advance(1);
                unsigned long length;
                if (!r.var_len(length)) return false;
                r.advance(length);
            }
            break;
        default: break;
        }
        unsigned long delta;
        if (!r.at_end() && !r.var_len(delta)) return false;
    }
    return true;
}

}  // namespace

bool midi_track_is_sound(const unsigned char* track, size_t size) {
    return player_reads_inside(track, size) && patch_scan_reads_inside(track, size);
}

bool pack_is_sound(const unsigned char* data, size_t size, char* why, int why_size) {
    try {
        check_pack(data, size);
        return true;
    } catch (const Refusal& refusal) {
        if (why && why_size > 0) std::snprintf(why, why_size, "%s", refusal.why.c_str());
        return false;
    }
}

bool pack_file_is_sound(const char* path, char* why, int why_size) {
    try {
        const std::vector<uint8_t> bytes = read_file(path);
        return pack_is_sound(bytes.data(), bytes.size(), why, why_size);
    } catch (const Refusal& refusal) {
        if (why && why_size > 0) std::snprintf(why, why_size, "%s", refusal.why.c_str());
        return false;
    }
}

}  // namespace asset
