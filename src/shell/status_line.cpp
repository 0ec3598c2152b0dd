/*
 * Writes the status display on the last screen row and, for a waiting message, polls keyboard and
 * mouse in short steps before it restores the empty frame.
 */
#include "shell/status_line.h"

#include <string>

#include "shell/text_cursor.h"

namespace orbis {
namespace {
const std::string kFrameText = "STATUS:" + std::string(64, ' ') + ":STATUS";  // columns 2 to 79
constexpr int kWaitSteps = 30;
constexpr int kWaitStepMs = 100;
}  // namespace

void ClearStatusLine(Program& program) {
  Console& con = program.console;
  con.TextAttribute = kStatusFrameColour;
  con.PlaceCursor(2, con.ScreenLastRow());
  con.WriteText(kFrameText);
}

void ShowMessage(Program& program, std::string_view text, uint8_t colour, bool wait) {
  const std::string message(text);  // the message is shown from its own copy
  Console& con = program.console;
  ClearStatusLine(program);
  con.TextAttribute = colour;
  const int length = static_cast<int>(message.size());
  // Columns 9 to 72 lie between the frame texts: 24 characters start at (65 - 24) / 2 + 8 = 28,
  // and up to 63 fit without touching the frame.
  con.PlaceCursor((65 - length) / 2 + 8, con.ScreenLastRow());
  con.WriteText(message);
  if (!wait) return;

  int steps = 0;
  ShowMouseIfPresent(program);
  do {
    con.WaitMilliseconds(kWaitStepMs);
    ++steps;
  } while (!con.KeyWaiting() && !program.mouse.AnyMouseButtonDown() && steps != kWaitSteps);
  program.mouse.HideMouse();
  ClearStatusLine(program);
}

}  // namespace orbis
