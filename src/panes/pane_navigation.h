// Moving through the panes and between them. Every operation acts on the side named by
// panes.ActiveSide and keeps row + scrolled-off count equal to the cursor entry's 1-based place
// in its list, with the row between 1 and 25 (0 only on an image with no files). The operations
// change state only; the main loop redraws the active pane afterwards.
#pragma once

#include <cstdint>

#include "panes/pane_context.h"

namespace orbis {

// One step (+1 down, -1 up); at either end nothing moves and EndOfList is set.
void MoveCursor(PaneContext& panes, int delta);
// Ten steps.
void MovePage(PaneContext& panes, int delta);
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
