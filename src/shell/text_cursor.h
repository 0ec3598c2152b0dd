// The hardware text cursor and the mouse pointer around waits. HideTextCursor / ShowTextCursor
// pick the cursor lines from ScreenLastRow on every call (lines 6-7 on 43 rows, 30-31 otherwise;
// bit 0x20 of the start line hides). ShowMouseIfPresent shows the pointer only when a mouse
// driver is present; hiding has no guard (callers call HideMouse directly).
#pragma once

#include "shell/program.h"

namespace orbis {

void HideTextCursor(Program& program);
void ShowTextCursor(Program& program);
void ShowMouseIfPresent(Program& program);

}  // namespace orbis
