// The help screen: two pages of fixed text in a red box over the middle of the main screen, each
// waiting for a key or a mouse button (every waiting key is read and thrown away, and a held
// button is waited out, so nothing reaches the command loop), then the whole main screen drawn
// again, the directory title included. Modal; it ends early when the input ends. The page open
// is kept in ShellState::HelpPage, so that the screen can be drawn again around it.
#pragma once

#include "shell/program.h"

namespace orbis {

void ShowHelp(Program& program);
// The box with the text of page 1 or 2, over whatever the screen shows.
void DrawHelpPage(Program& program, int page);

}  // namespace orbis
