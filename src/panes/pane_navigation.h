// Moving through the panes, and Enter on the entry under the cursor. The moves act on the list view of the side named by
// panes.ActiveSide (list_view.h: the rules of a step, a page, the ends and a row are the same on
// either side). The operations change state only; the main loop redraws the active pane
// afterwards.
#pragma once

#include <cstdint>

#include "panes/pane_context.h"

namespace orbis {

// One step (+1 down, -1 up); false when nothing moved (an end of the list, or no entry).
bool MoveCursor(PaneContext& panes, int delta);
// Ten steps; false when one of them found the end.
bool MovePage(PaneContext& panes, int delta);
void MoveToFirst(PaneContext& panes);
void MoveToLast(PaneContext& panes);
// Steps the active pane's cursor to pane row `target` (a row that holds an entry).
void MoveToRow(PaneContext& panes, uint32_t target);
// Enter: into a directory or drive (then scanned; after ".." the cursor stands on the directory
// just left), or the selection of a file toggled. A directory that can no longer be entered is
// reported on the status line and the directory is scanned again.
void EnterItem(PaneContext& panes);

}  // namespace orbis
