// SPDX-License-Identifier: GPL-3.0-or-later
// Splits an uncompressed Allegro datafile into its objects, byte for byte,
// and joins them again: the way tests make damaged asset packs (objects
// missing, swapped, replaced) out of a good one.
#ifndef QUARVELIN_HARNESS_DATAFILE_RECORDS_H
#define QUARVELIN_HARNESS_DATAFILE_RECORDS_H

#include <string>
#include <vector>

namespace harness {

// One object as stored: its properties, type, sizes and data.
struct DatafileRecord {
    std::string bytes;
    std::string type() const;  // "BMP ", "FONT", "PAL ", "SAMP"...
};

// Throws std::runtime_error for a compressed or malformed datafile.
std::vector<DatafileRecord> split_datafile(const std::string& bytes);
std::string join_datafile(const std::vector<DatafileRecord>& records);

}  // namespace harness

#endif
