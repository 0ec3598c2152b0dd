// The fixed parts of the main screen: the title bar, the labels of the totals and the two pane
// frames with their column headings, scroll-bar tracks and arrows. Positions are 1-based
// (column, row) in the current output window; runs are drawn in the current TextAttribute.
#pragma once

#include <cstdint>

#include "screen/screen_context.h"
#include "screen/screen_geometry.h"

namespace orbis {

// One character at each column from `from` to `to` inclusive on `row`; nothing when from > to.
void DrawHorizontalRun(ScreenContext& screen, uint8_t from, uint8_t to, uint8_t row, uint8_t ch);
// One character at each row from `from` to `to` inclusive in `column`; nothing when from > to.
void DrawVerticalRun(ScreenContext& screen, uint8_t from, uint8_t to, uint8_t column, uint8_t ch);

// Light grey screen, the red title bar on rows 1-2, the totals labels, the empty status line.
void DrawTitleScreen(ScreenContext& screen);
// Both pane frames; a flag of 1 draws that pane's lines in white (the active side).
void DrawPaneFrames(ScreenContext& screen, uint8_t leftHighlighted, uint8_t rightHighlighted);

}  // namespace orbis
