// SPDX-License-Identifier: GPL-3.0-or-later
// Walks an uncompressed pack's headers and names every count and size field
// by where it lies.
#include "pack_fields.h"

#include <cstdint>
#include <stdexcept>

namespace fuzz {

namespace {

// Puts the first character in the top byte, as peek(4) does with the file's bytes, so the two
// compare directly: "prop" becomes 0x70726F70.
uint32_t id(const char (&four)[5]) {
    return uint32_t(four[0]) << 24 | uint32_t(four[1]) << 16 | uint32_t(four[2]) << 8 | uint32_t(four[3]);
}

// One forward pass with a single cursor, at_. Every count and size goes through number(), which
// records the field before stepping past it. map() moves the result out, so a Mapper serves for
// one call.
class Mapper {
public:
    explicit Mapper(const std::string& bytes) : bytes_(bytes) {}

    PackMap map() {
        expect(4, "slh.");
        expect(4, "ALL.");
        const uint32_t count = number("object count", 4);
        for (uint32_t i = 0; i < count; i++) object(i);
        if (at_ != bytes_.size()) throw std::runtime_error("bytes follow the last object");
        return std::move(map_);
    }

private:
    void object(uint32_t index) {
        std::string name = "object " + std::to_string(index);
        const size_t record = at_;
        // Properties come before the type, with no count, so the tag is peeked at and left unread
        // when it is something else.
        while (peek(4) == id("prop")) {
            at_ += 4;
            const uint32_t type = number(name + " property type", 4);
            const uint32_t size = number(name + " property size", 4);
            // Fields read before this point keep the "object N" name, among them the NAME
            // property's own type and size; later ones carry the new name.
            if (type == id("NAME")) name = text(size);
            else at_ += size;
        }
        const uint32_t type = number(name + " type", 4);
        number(name + " stored size", 4);
        const uint32_t size = number(name + " size", 4);
        const size_t start = at_, end = at_ + size;
        if (end > bytes_.size()) throw std::runtime_error(name + " is cut off");
        map_.bodies.push_back({record, start, end, name});
        if (type == id("BMP ")) bitmap(name);
        else if (type == id("FONT")) font(name);
        else if (type == id("SAMP")) sample(name);
        else if (type == id("MIDI")) midi(name);
        // Wherever the readers above stopped, the next record starts after the stated size;
        // sample(), for one, never steps over its sound data.
        at_ = end;
    }

    void bitmap(const std::string& name) {
        // The depth is signed: stored 0xFFE0 reads as -32, which means four bytes a pixel below.
        const int bits = int16_t(number(name + " depth", 2));
        const uint32_t w = number(name + " width", 2), h = number(name + " height", 2);
        at_ += size_t(w) * h * (bits == 8 ? 1 : bits == -32 ? 4 : 3);
    }

    void font(const std::string& name) {
        number(name + " format", 2);
        const uint32_t ranges = number(name + " ranges", 2);
        for (uint32_t r = 0; r < ranges; r++) {
            const std::string range = name + " range " + std::to_string(r);
            number(range + " depth", 1);
            const uint32_t first = number(range + " first", 4), last = number(range + " last", 4);
            // Glyphs are named by character code, not by place in the range: a range starting at
            // 32 begins with "glyph 32".
            for (uint32_t g = first; g <= last; g++) {
                const std::string glyph = name + " glyph " + std::to_string(g);
                const uint32_t w = number(glyph + " width", 2), h = number(glyph + " height", 2);
                at_ += size_t(w) * h;
            }
        }
    }

    void sample(const std::string& name) {
        number(name + " bits", 2);
        number(name + " frequency", 2);
        number(name + " length", 4);
    }

    void midi(const std::string& name) {
        number(name + " divisions", 2);
        // The right side is evaluated first, so the length is added to a cursor already past the
        // length field. All 32 slots are read, empty tracks included.
        for (int t = 0; t < 32; t++) at_ += number(name + " track " + std::to_string(t) + " length", 4);
    }

    // Near the end of the file it uses the bytes that are left, so number() checks the width
    // first.
    uint32_t peek(int width) const {
        uint32_t n = 0;
        for (int k = 0; k < width && at_ + k < bytes_.size(); k++) n = n << 8 | uint8_t(bytes_[at_ + k]);
        return n;
    }
    uint32_t number(const std::string& name, int width) {
        if (at_ + width > bytes_.size()) throw std::runtime_error("the pack ends inside " + name);
        map_.fields.push_back({at_, width, name});
        const uint32_t n = peek(width);
        at_ += width;
        return n;
    }
    std::string text(uint32_t size) {
        std::string s = bytes_.substr(at_, size);
        at_ += size;
        return s;
    }
    void expect(size_t size, const std::string& what) {
        if (bytes_.compare(at_, size, what) != 0) throw std::runtime_error("no \"" + what + "\"");
        at_ += size;
    }

    const std::string& bytes_;
    size_t at_ = 0;
    PackMap map_;
};

}  // namespace

// The first match wins when names repeat; the reference lasts as long as the map's vector is
// unchanged.
const Field& PackMap::field(const std::string& name) const {
    for (const Field& f : fields)
        if (f.name == name) return f;
    throw std::runtime_error("no field named " + name);
}

const Body& PackMap::body(const std::string& object) const {
    for (const Body& b : bodies)
        if (b.object == object) return b;
    throw std::runtime_error("no object named " + object);
}

PackMap map_pack(const std::string& bytes) { return Mapper(bytes).map(); }

// Highest byte first: 0x1234 in two bytes is shifted by 8, then by 0, giving 12 34. A value of -1
// fills the field with FF.
void set_field(std::string& bytes, const Field& field, long long value) {
    for (int k = 0; k < field.width; k++)
        bytes[field.offset + k] = char((unsigned long long)value >> (8 * (field.width - 1 - k)) & 0xFF);
}

// Reads without a sign, so -1 written to four bytes comes back as 4294967295.
long long get_field(const std::string& bytes, const Field& field) {
    long long n = 0;
    for (int k = 0; k < field.width; k++) n = n << 8 | uint8_t(bytes[field.offset + k]);
    return n;
}

}  // namespace fuzz
