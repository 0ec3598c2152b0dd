#include "shell/startup.h"

#include "dos/exit_chain.h"
#include "panes/directory_scan.h"
#include "panes/pane_display.h"
#include "panes/pane_focus.h"
#include "screen/button_panel.h"
#include "screen/screen_layout.h"
#include "screen/text_cursor.h"
#include "shell/command_loop.h"
#include "shell/screen_redraw.h"

namespace orbis {
namespace {

constexpr uint16_t kTextPointerScreenMask = 0xFFFF;  // keep the cell ...
constexpr uint16_t kTextPointerCursorMask = 0x3F00;  // ... and invert its attribute

// The one place the main loop draws the pane with the focus; the other is left as it is.
void DrawActivePane(Program& p) {
  if (p.panes.ActiveSide == kPcSide) DrawPcPane(p); else DrawImagePane(p);
}

// Start-up; false when the program's text mode could not be had (the user gave up).
bool StartUp(Program& p) {
  Console& con = p.console;
  p.mouse.Initialise();
  con.BreakCheck = false;
  p.shell.StartupTextMode = con.CurrentMode();
  if (!con.SetTextMode(kProgramTextMode)) return false;
  con.OnScreenResized(&RedrawForNewSize, &p);
  HideTextCursor(p);
  ResetButtons(p);
  ResetPanes(p);  // the focus on the PC side, and the heap mark the scans return to
  DrawTitleScreen(p);
  DrawPaneFrames(p, 1, 0);
  DrawButtons(p);
  p.mouse.ResetMouse();
  FitMouseToScreen(p);
  p.mouse.SetTextCursor(kTextPointerScreenMask, kTextPointerCursorMask);
  ScanDirectory(p);
  return true;
}

void MainLoop(Program& p) {
  do {
    DrawActivePane(p);
    DrawButtons(p);
    ShowMouseIfPresent(p);
    AnnounceImagesFound(p);
    p.shell.QuitRequested = CommandLoop(p);
  } while (!p.shell.QuitRequested);
}

void ShutDown(Program& p) {
  Console& con = p.console;
  con.OnScreenResized(nullptr, nullptr);
  ShowTextCursor(p);
  con.ClearWindow();
  con.SetTextMode(p.shell.StartupTextMode);
}

}  // namespace

int RunProgram(Program& program) {
  if (StartUp(program)) {
    MainLoop(program);
    ShutDown(program);
  }
  RunExitProcedures();  // the mouse driver's reset, and whatever else the platform registered
  return 0;
}

}  // namespace orbis
