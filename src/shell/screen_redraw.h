// Drawing the whole screen again from the program's state. DrawMainScreen draws the main screen:
// the title screen, the pane frames (the active one highlighted, none while the help is open),
// the buttons, both panes as they stand and the directory title. RedrawForNewSize is the
// console's resize handler: it follows the new rows with the mouse range and draws everything
// that is open, the main screen, the help page over it, the message on the status line (a
// waiting one goes on waiting), and puts the cursor back where it was (the name being typed is in
// the FILENAME button, which shows the name as it stands).
#pragma once

#include "shell/program.h"

namespace orbis {

void DrawMainScreen(Program& program);
// context: the Program.
void RedrawForNewSize(void* context);

}  // namespace orbis
