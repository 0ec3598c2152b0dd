#include "screen/text_cursor.h"

namespace orbis {
namespace {

constexpr int kEgaLastRow = 42;  // 43 rows: the EGA font's cursor lines
constexpr uint8_t kHideBit = 0x20;

// The cursor's bottom two scan lines of the font in use, shown or with the hide bit.
void SetCursorLines(ScreenContext& screen, bool shown) {
  Console& con = screen.console;
  const bool ega = con.ScreenLastRow() == kEgaLastRow;
  const uint8_t start = ega ? 0x06 : 0x1E, end = ega ? 0x07 : 0x1F;
  con.SetCursorShape(shown ? start : static_cast<uint8_t>(start | kHideBit), end);
}

}  // namespace

void HideTextCursor(ScreenContext& screen) { SetCursorLines(screen, false); }

void ShowTextCursor(ScreenContext& screen) { SetCursorLines(screen, true); }

void ShowMouseIfPresent(ScreenContext& screen) {
  if (screen.mouse.MousePresent) screen.mouse.ShowMouse();
}

void FitMouseToScreen(ScreenContext& screen) {
  const Console& con = screen.console;
  screen.mouse.SetMouseLimits(0, 0, static_cast<uint16_t>(8 * con.ScreenLastColumn()),
                              static_cast<uint16_t>(8 * con.ScreenLastRow()));
}

}  // namespace orbis
