#include "shell/command_loop.h"

#include "screen/text_cursor.h"
#include "shell/command_map.h"
#include "shell/command_table.h"

namespace orbis {
namespace {

// One poll on the mouse state of the last look: a button seen down marks the click and whether
// it is a left one; every button up after one was down completes it. The state is the driver's
// answer of that look (AnyMouseButtonDown, read through Buttons): each driver call takes in
// at most one new button change, so reading it again here could skip a press or a release that
// arrived together with the next one.
void PollMouse(Program& program) {
  ShellState& s = program.shell;
  const uint8_t buttons = program.mouse.Buttons() & (kLeftButton | kRightButton | kMiddleButton);
  if (buttons != 0) {
    s.ButtonWasDown = true;
    s.LeftClick = (buttons & kLeftButton) != 0;
  }
  if (s.ButtonWasDown && buttons == 0) s.ClickComplete = true;
}

// Polls until a click is complete, a wheel step is kept or a key is waiting. Returns false when
// input has ended. Inputs are taken in the order they arrived: a look at the mouse applies the
// reports that came before the first key up to one button change or wheel step, and a key counts
// only once every report before it has been applied, so a click that came after keys runs after
// them and one that came before them runs first.
bool AwaitInput(Program& program) {
  Console& con = program.console;
  MouseDriver& mouse = program.mouse;
  for (;;) {
    PollMouse(program);
    if (program.shell.ClickComplete) return true;
    if (mouse.WheelStepKept()) return true;
    if (con.KeyWaiting()) return true;
    if (con.MouseReportPending()) {
      mouse.AnyMouseButtonDown();  // the look: moves and at most one button change or wheel step
      continue;
    }
    if (!con.WaitForInput()) return false;
  }
}

// The click happened where its release was: the position the look that completed it left, not
// one a later report moved to.
void RecordClick(Program& program) {
  ShellState& s = program.shell;
  const uint16_t x = program.mouse.LookedX();
  const uint16_t y = program.mouse.LookedY();
  if (s.LeftClick) {
    s.LeftClickX = x;
    s.LeftClickY = y;
    s.RightClickX = 0;
    s.RightClickY = 0;
  } else {
    s.RightClickX = x;
    s.RightClickY = y;
    s.LeftClickX = 0;
    s.LeftClickY = 0;
  }
}

// Runs the command an input maps to; an input that changed nothing clears CommandHandled.
void Dispatch(Program& program, const Command& command) {
  if (!RunCommand(program, command)) program.shell.CommandHandled = false;
}

void DispatchClick(Program& program) {
  const ShellState& s = program.shell;
  Dispatch(program, CommandForClick(MapViewOf(program), {s.LeftClickX, s.LeftClickY}, {s.RightClickX, s.RightClickY}));
}

void DispatchWheelStep(Program& program) {
  WheelStep step;
  if (!program.mouse.TakeWheelStep(step)) return;
  Dispatch(program, CommandForWheel(MapViewOf(program), {step.x, step.y}, step.direction));
}

// Reads one key (0 then a scan code for an extended key).
void DispatchKey(Program& program) {
  Console& con = program.console;
  const uint8_t key = con.ReadKeyChar();
  const bool extended = key == 0;
  Dispatch(program, CommandForKey(MapViewOf(program), extended, extended ? con.ReadKeyChar() : key));
}

}  // namespace

bool CommandLoop(Program& program) {
  ShellState& s = program.shell;
  Console& con = program.console;
  s.QuitRequested = false;
  do {
    s.CommandHandled = true;
    s.ClickComplete = false;
    s.ButtonWasDown = false;
    ShowMouseIfPresent(program);
    const bool inputLeft = AwaitInput(program);
    program.mouse.HideMouse();
    if (!inputLeft) return true;
    // One input a pass: a key that came right after a click waits for the next pass, so that it
    // acts on what the click left, drawn, as it would have had it come a moment later.
    if (s.ClickComplete) {
      RecordClick(program);
      if (program.mouse.LastReleaseOutside())
        s.CommandHandled = false;  // a click that ended outside the program's screen is none
      else
        DispatchClick(program);
    } else if (program.mouse.WheelStepKept()) {
      DispatchWheelStep(program);
    } else if (con.KeyWaiting()) {
      DispatchKey(program);
    }
  } while (!s.CommandHandled);
  return s.QuitRequested;
}

}  // namespace orbis
