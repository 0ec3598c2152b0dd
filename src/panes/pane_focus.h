// The focus: which pane the keys and the moves act on, and the buttons that go with each side
// (EXTRACT works on the image side, the CREATE buttons on the PC side). Every change of the focus
// and every setting of those buttons by side goes through here; ResetPanes starts the panes with
// the focus on the PC side.
#pragma once

#include "panes/pane_context.h"

namespace orbis {

// Focus to the PC pane; false (nothing done) when it has the focus already.
bool ActivatePcSide(PaneContext& panes);
// Focus to the image pane, the PC cursor brought back to the shown image first; false when the
// image pane has the focus already or shows no image.
bool ActivateImageSide(PaneContext& panes);
// The panes as the program starts, before the first scan: the focus on the PC side with its
// buttons, no list, no image shown, nothing marked, both thumbs on the top cell, and the heap
// mark that every scan returns to taken where the heap stands now.
void ResetPanes(PaneContext& panes);
// The buttons of the PC side: EXTRACT grey, CREATE DOUBLE ready, CREATE SINGLE and CREATE
// ENHANCED ready while the marked files fit their density.
void SetPcSideButtons(PaneContext& panes);

}  // namespace orbis
