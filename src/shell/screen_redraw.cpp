/*
 * Paints the screen in layers from the state held in Program. DrawMainScreen lays the base, and
 * RedrawForNewSize puts the help page and the status message back over it. The second saves
 * cursor, colour and message before any drawing and restores them after.
 */
#include "shell/screen_redraw.h"

#include "panes/directory_scan.h"
#include "panes/pane_display.h"
#include "screen/button_panel.h"
#include "screen/screen_layout.h"
#include "screen/status_line.h"
#include "screen/text_cursor.h"
#include "shell/help_screen.h"

namespace orbis {

void DrawMainScreen(Program& p) {
  DrawTitleScreen(p);
  if (p.shell.HelpPage != 0) DrawPaneFrames(p, 0, 0);
  else if (p.panes.ActiveSide == kPcSide) DrawPaneFrames(p, 1, 0);
  else DrawPaneFrames(p, 0, 1);
  DrawButtons(p);
  DrawPcPane(p);
  DrawImageSide(p);
  DrawDirectoryTitle(p);
}

void RedrawForNewSize(void* context) {
  Program& p = *static_cast<Program*>(context);
  Console& con = p.console;
  const int column = con.CursorColumn(), row = con.CursorRow();
  const uint8_t attribute = con.TextAttribute;
  const bool cursorShown = con.HardwareCursorVisible();
  // A copy, so that ShowMessage below still has the old message whatever the drawing does to
  // p.status.
  const StatusLineState status = p.status;
  FitMouseToScreen(p);
  DrawMainScreen(p);
  if (p.shell.HelpPage != 0) DrawHelpPage(p, p.shell.HelpPage);
  if (status.MessageShown) ShowMessage(p, status.Message, status.MessageColour, false);
  if (cursorShown) ShowTextCursor(p); else HideTextCursor(p);  // the cursor lines of the new rows
  con.TextAttribute = attribute;
  con.PlaceCursor(column, row);
}

}  // namespace orbis
