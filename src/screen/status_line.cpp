#include "screen/status_line.h"

#include <string>

#include "screen/colours.h"
#include "screen/text_cursor.h"

namespace orbis {
namespace {
const std::string kFrameText = "STATUS:" + std::string(64, ' ') + ":STATUS";  // columns 2 to 79
constexpr int kWaitSteps = 30;
constexpr size_t kLongestMessage = 63;
constexpr int kWaitStepMs = 100;

void WriteFrame(Console& con) {
  con.TextAttribute = colours::kStatusFrame;
  con.PlaceCursor(2, con.ScreenLastRow());
  con.WriteText(kFrameText);
}
}  // namespace

void ClearStatusLine(ScreenContext& screen) {
  WriteFrame(screen.console);
  screen.status.MessageShown = false;
}

void ShowMessage(ScreenContext& screen, std::string_view text, uint8_t colour, bool wait) {
  // The message is shown from its own copy, cut to the 63 cells between the frame's words.
  const std::string message(text.substr(0, kLongestMessage));
  Console& con = screen.console;
  WriteFrame(con);
  screen.status = {true, message, colour};
  con.TextAttribute = colour;
  const int length = static_cast<int>(message.size());
  con.PlaceCursor((65 - length) / 2 + 8, con.ScreenLastRow());
  con.WriteGlyphs(message);  // names in messages may come from an image
  con.PresentDuringWork();
  if (!wait) return;

  int steps = 0;
  ShowMouseIfPresent(screen);
  do {
    con.WaitMilliseconds(kWaitStepMs);
    ++steps;
  } while (!con.KeyWaiting() && !screen.mouse.AnyMouseButtonDown() && !screen.mouse.WheelStepKept() &&
           steps != kWaitSteps);
  screen.mouse.HideMouse();
  ClearStatusLine(screen);
}

}  // namespace orbis
