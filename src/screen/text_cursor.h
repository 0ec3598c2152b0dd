// The hardware text cursor and the mouse pointer around waits. HideTextCursor / ShowTextCursor
// pick the cursor lines from ScreenLastRow on every call (lines 6-7 on 43 rows, 30-31 otherwise;
// bit 0x20 of the start line hides). ShowMouseIfPresent shows the pointer only when a mouse
// driver is present; hiding has no guard (callers call HideMouse directly).
#pragma once

#include "screen/screen_context.h"

namespace orbis {

void HideTextCursor(ScreenContext& screen);
void ShowTextCursor(ScreenContext& screen);
void ShowMouseIfPresent(ScreenContext& screen);
// The pointer's range: every cell of the screen, as many rows as it has now.
void FitMouseToScreen(ScreenContext& screen);

}  // namespace orbis
