// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing and printing boards written as text, and recording what the
// passes show and play.
#include "board_fixture.h"

#include <stdexcept>

// The vector gets its full size here and does not grow afterwards, so the neighbour pointers that
// create_field stores in the cells stay valid.
TestBoard::TestBoard() : cells(FIELD_CELLS) { cell::create_field(cells.data()); }

// Delegating first links the empty field, then the digits become types: '3' - '0' gives 3. Columns
// left out at the right stay empty, strings past the last column are ignored, and a string longer
// than its column makes at() throw.
TestBoard::TestBoard(const Columns& columns) : TestBoard() {
    for (int col = 0; col < FIELD_COLUMNS && col < static_cast<int>(columns.size()); col++)
        for (size_t k = 0; k < columns[col].size(); k++) at(col, k).type = columns[col][k] - '0';
}

// Indices run downwards within a column, so the bottom cell has the highest one. Column 0 holds
// cells 0 to 9, and from_bottom 0 gives 0 + 10 - 1 - 0 = 9.
cell& TestBoard::at(int column, int from_bottom) {
    if (from_bottom >= column_cells(column)) throw std::out_of_range("column is full");
    return cells[column_first_index(column) + column_cells(column) - 1 - from_bottom];
}

Columns TestBoard::columns() const {
    Columns result(FIELD_COLUMNS);
    for (int col = 0; col < FIELD_COLUMNS; col++) {
        const int bottom = column_first_index(col) + column_cells(col) - 1;
        // Reading stops at the first empty cell, so a stone hanging above a gap is missing from
        // the text; obeys_gravity() tells whether there is one.
        for (int i = bottom; i >= column_first_index(col) && cells[i].type != 0; i--)
            result[col] += static_cast<char>('0' + cells[i].type);
    }
    return result;
}

int TestBoard::stones() const {
    int n = 0;
    for (const cell& c : cells) n += c.type != 0;
    return n;
}

// The default of -1 equals no column, so every column is checked unless the caller names one to
// skip.
bool TestBoard::obeys_gravity(int except_column) const {
    for (int col = 0; col < FIELD_COLUMNS; col++) {
        if (col == except_column) continue;
        bool empty_below = false;
        const int bottom = column_first_index(col) + column_cells(col) - 1;
        for (int i = bottom; i >= column_first_index(col); i--) {
            if (cells[i].type == 0) empty_below = true;
            else if (empty_below) return false;
        }
    }
    return true;
}

bool TestBoard::unmarked() const {
    for (const cell& c : cells)
        if (c.mark() != 0) return false;
    return true;
}

namespace {

// The hooks below capture nothing, so they reach the recorder through this pointer. It holds one
// recorder, so two must not be alive together.
EffectsRecorder* listening = nullptr;

Columns columns_of(cell* f) {
    TestBoard copy;
    for (int i = 0; i < FIELD_CELLS; i++) copy.f()[i].type = f[i].type;
    return copy.columns();
}

}  // namespace

EffectsRecorder::EffectsRecorder() {
    listening = this;
    // Inside the class the plain name means the recorder's own list; the global table of hooks
    // needs the leading colons.
    effects = {};
    ::effects.play = [](int index, int, int, int frequency, int loop) {
        listening->effects.push_back({Effect::Play, index, frequency, loop});
    };
    ::effects.stop = [](int index) { listening->effects.push_back({Effect::Stop, index}); };
    ::effects.show_board = [](cell* f) {
        Effect shown{Effect::Show, 0};
        shown.board = columns_of(f);
        // Marks are kept cell by cell, since the text of the board carries only types.
        for (int i = 0; i < FIELD_CELLS; i++) shown.marks.push_back(f[i].mark());
        listening->effects.push_back(shown);
    };
    ::effects.pause = [](int ms) { listening->effects.push_back({Effect::Pause, ms}); };
}

// The real hooks go back before the pointer is cleared, so no recording hook is left installed
// with nothing to write to.
EffectsRecorder::~EffectsRecorder() {
    ::effects = real_effects;
    listening = nullptr;
}

int EffectsRecorder::count(Effect::Kind kind) const {
    int n = 0;
    for (const Effect& e : effects) n += e.kind == kind;
    return n;
}

int EffectsRecorder::played(int sample) const {
    int n = 0;
    // The kind must be tested too, because value is a sample index for Stop as well and
    // milliseconds for Pause.
    for (const Effect& e : effects) n += e.kind == Effect::Play && e.value == sample;
    return n;
}
