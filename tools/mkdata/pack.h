// SPDX-License-Identifier: GPL-3.0-or-later
// The contents of data.dat: one object for every entry of asset::shapes.
#ifndef MKDATA_PACK_H
#define MKDATA_PACK_H

#include "datafile.h"

#include <vector>

namespace pack {

// Every object in index order, named, of the kind and size the table asks
// for.  Throws std::runtime_error when something cannot be made.
std::vector<Object> build_all();

}  // namespace pack

#endif
