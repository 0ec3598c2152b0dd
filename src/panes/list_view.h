// One pane's view of its list, the same for the PC list and the entries of an image: the list's
// first and last entry and its count, the cursor entry with its pane row and the entries
// scrolled off above pane row 1, and what the last drawing of the pane left (the rows it filled,
// the thumb's cell). Entry is a node of a doubly linked list (next, prev).
//
// Every move keeps cursorRow + scroll equal to the cursor entry's 1-based place in the list, with
// the row between 1 and 25 (or the list's length when it is shorter): the row moves within the
// pane and the list scrolls at either edge. An empty list has no cursor entry and row 0 (1 after
// Rewind), which highlights nothing.
#pragma once

#include <cstdint>

#include "screen/screen_geometry.h"

namespace orbis {

template <typename Entry>
struct ListView {
  Entry* first = nullptr;
  Entry* last = nullptr;
  uint32_t count = 0;
  Entry* cursor = nullptr;
  uint32_t cursorRow = 0;
  uint32_t scroll = 0;
  uint32_t rowsDrawn = 0;  // pane rows the last drawing filled; a click below them is no row
  uint8_t thumb = 0;       // the cell of the scroll bar's track the thumb was drawn on, 0 to 22

  // The cursor entry's 1-based place in the list.
  uint32_t Place() const { return cursorRow + scroll; }

  // A list of `entries` entries comes into view, from `head` to its end: the cursor on its first
  // entry, on row 1 (0 when it has none), nothing scrolled.
  void Show(Entry* head, uint32_t entries) {
    first = last = head;
    while (last && last->next) last = last->next;
    count = entries;
    Rewind();
    if (entries == 0) cursorRow = 0;
  }
  // No list: nothing in view and nothing drawn. The thumb stays on the cell it was drawn on.
  void Clear() {
    Show(nullptr, 0);
    rowsDrawn = 0;
  }
  // Links `entry` behind the last entry (the list's owner counts what it lists).
  void Append(Entry* entry) {
    entry->prev = last;
    entry->next = nullptr;
    if (last) last->next = entry; else first = entry;
    last = entry;
  }

  // The cursor back on the first entry, on row 1, nothing scrolled; in an empty list too.
  void Rewind() {
    cursor = first;
    cursorRow = 1;
    scroll = 0;
  }
  // One step, +1 down or -1 up; false (nothing moves) at either end, or with no cursor entry.
  bool Step(int delta) {
    Entry* to = !cursor ? nullptr : delta > 0 ? cursor->next : cursor->prev;
    if (!to) return false;
    cursor = to;
    if (delta > 0) {
      if (cursorRow == kPaneListRows) ++scroll; else ++cursorRow;
    } else {
      if (cursorRow == 1) --scroll; else --cursorRow;
    }
    return true;
  }
  // Ten steps; false when one of them found the end (the cursor stops on the first or last entry).
  bool Page(int delta) {
    bool moved = true;
    for (int i = 0; i < kPageSteps; ++i) moved = Step(delta) && moved;
    return moved;
  }
  // The first entry; an empty list stays as it is.
  void ToFirst() {
    if (count > 0) Rewind();
  }
  // The last entry on the bottom row, the last 25 entries shown (all of them, when fewer).
  void ToLast() {
    const uint32_t rows = count < kPaneListRows ? count : kPaneListRows;
    cursorRow = rows;
    scroll = count - rows;
    cursor = last;
  }
  // Steps to pane row `target`; the walk ends early at an end of the list, or where a step
  // scrolls instead of changing the row.
  void ToRow(uint32_t target) {
    const int direction = target >= cursorRow ? +1 : -1;
    while (cursorRow != target) {
      const uint32_t before = cursorRow;
      if (!Step(direction) || cursorRow == before) return;
    }
  }
  // Steps to list place `place`, or as near as the list reaches.
  void ToPlace(uint32_t place) {
    while (Place() < place && Step(+1)) {}
    while (Place() > place && Step(-1)) {}
  }
  // The cursor on `entry`, at list place `place`, as steps down from the first entry leave it.
  void PlaceCursor(Entry* entry, uint32_t place) {
    cursor = entry;
    cursorRow = place < kPaneListRows ? place : kPaneListRows;
    scroll = place - cursorRow;
  }
  // The entry shown on pane row 1: the cursor's, cursorRow - 1 entries back. None without a
  // cursor entry.
  Entry* FirstShown() const {
    Entry* e = cursor;
    for (uint32_t r = 1; e && r < cursorRow && e->prev; ++r) e = e->prev;
    return e;
  }

  static constexpr int kPageSteps = 10;
};

}  // namespace orbis
