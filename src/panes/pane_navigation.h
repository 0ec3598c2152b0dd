// Moving through the panes and between them. The moves act on the list view of the side named by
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
// Focus to the PC pane; false (nothing done) when it has the focus already.
bool ActivatePcSide(PaneContext& panes);
// Focus to the image pane, the PC cursor brought back to the shown image first; false when the
// image pane has the focus already or shows no image.
bool ActivateImageSide(PaneContext& panes);
// Enter: into a directory or drive (then scanned; after ".." the cursor stands on the directory
// just left), or the selection of a file toggled. A directory that can no longer be entered is
// reported on the status line and the directory is scanned again.
void EnterItem(PaneContext& panes);

}  // namespace orbis
