// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting an uncompressed datafile into its object records and joining
// them again.
#include "harness/datafile_records.h"

#include <cstdint>
#include <stdexcept>

namespace harness {

namespace {

// Cuts an uncompressed datafile into one byte string per object and puts such strings together
// under a new header. split_datafile checks both magics, then steps a Reader over each object just
// to learn where it ends. join_datafile takes the count from its list, so records can be dropped,
// swapped or repeated in between, and an unchanged list gives back the original bytes.
const std::string kUncompressedMagic = "slh.";
const std::string kDatafileMagic = "ALL.";
const std::string kPropertyMagic = "prop";

// Reads the big-endian numbers and four-letter ids of a datafile.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}

    std::size_t position() const { return at_; }
    bool at_end() const { return at_ == bytes_.size(); }

    std::string id() { return take(4); }
    // At the end of the bytes this gives a short or empty string instead of throwing, so looking
    // for one more property is harmless.
    std::string peek_id() const { return bytes_.substr(at_, 4); }
    std::uint32_t number() {
        const std::string b = take(4);
        std::uint32_t n = 0;
        // The cast keeps bytes from 0x80 up from being sign-extended. The bytes 00 00 01 02 give
        // 258.
        for (char c : b) n = (n << 8) | static_cast<unsigned char>(c);
        return n;
    }
    void skip(std::uint32_t count) { take(count); }

private:
    std::string take(std::size_t count) {
        // at_ stays within the size, so the subtraction cannot wrap, whereas at_ + count could.
        if (bytes_.size() - at_ < count)
            throw std::runtime_error("the datafile ends inside an object at byte " + std::to_string(at_));
        std::string part = bytes_.substr(at_, count);
        at_ += count;
        return part;
    }

    const std::string& bytes_;
    std::size_t at_ = 0;
};

void append_number(std::string& out, std::uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((n >> shift) & 0xff));
}

void skip_properties(Reader& in) {
    while (in.peek_id() == kPropertyMagic) {
        in.id();
        in.id();
        // The number is the length of the property's text, which follows it.
        in.skip(in.number());
    }
}

void skip_object(Reader& in) {
    skip_properties(in);
    in.id();
    const std::uint32_t stored_size = in.number();
    // The second size is read only to get past it; the stored size says how many bytes follow.
    in.number();
    in.skip(stored_size);
}

}  // namespace

std::string DatafileRecord::type() const {
    Reader in(bytes);
    skip_properties(in);
    return in.id();
}

std::vector<DatafileRecord> split_datafile(const std::string& bytes) {
    Reader in(bytes);
    if (in.id() != kUncompressedMagic)
        throw std::runtime_error("not an uncompressed datafile (no \"slh.\" at its start)");
    if (in.id() != kDatafileMagic) throw std::runtime_error("no \"ALL.\" after the file magic");
    const std::uint32_t count = in.number();
    std::vector<DatafileRecord> records;
    for (std::uint32_t i = 0; i < count; i++) {
        const std::size_t start = in.position();
        skip_object(in);
        records.push_back({bytes.substr(start, in.position() - start)});
    }
    if (!in.at_end())
        throw std::runtime_error("bytes follow the last of the " + std::to_string(count) + " objects");
    return records;
}

std::string join_datafile(const std::vector<DatafileRecord>& records) {
    std::string out = kUncompressedMagic + kDatafileMagic;
    append_number(out, static_cast<std::uint32_t>(records.size()));
    for (const auto& record : records) out += record.bytes;
    return out;
}

}  // namespace harness
