// One step of a pane's cursor (entry, row, scrolled-off count) along its list: the row moves
// within 1 to 25 and the list scrolls at either edge; at an end of the list nothing moves and
// the end is reported. MoveCursor is this step on the active side; the bulk walks take it
// directly.
#pragma once

#include "screen/screen_geometry.h"

namespace orbis {

template <typename Entry, typename Row, typename Scroll>
inline void StepCursor(Entry*& cursor, Row& row, Scroll& scroll, int delta, bool& endOfList) {
  Entry* to = delta > 0 ? cursor->next : cursor->prev;
  if (!to) {
    endOfList = true;
    return;
  }
  cursor = to;
  if (delta > 0) {
    if (row == kPaneListRows) ++scroll; else ++row;
  } else {
    if (row == 1) --scroll; else --row;
  }
}

}  // namespace orbis
