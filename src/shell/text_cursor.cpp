#include "shell/text_cursor.h"

namespace orbis {
namespace {

constexpr int kEgaLastRow = 42;  // 43 rows: the EGA font's cursor lines
constexpr uint8_t kHideBit = 0x20;

// The cursor's bottom two scan lines of the font in use, shown or with the hide bit.
void SetCursorLines(Program& program, bool shown) {
  Console& con = program.console;
  const bool ega = con.ScreenLastRow() == kEgaLastRow;
  const uint8_t start = ega ? 0x06 : 0x1E, end = ega ? 0x07 : 0x1F;
  con.SetCursorShape(shown ? start : static_cast<uint8_t>(start | kHideBit), end);
}

}  // namespace

void HideTextCursor(Program& program) { SetCursorLines(program, false); }

void ShowTextCursor(Program& program) { SetCursorLines(program, true); }

void ShowMouseIfPresent(Program& program) {
  if (program.mouse.MousePresent) program.mouse.ShowMouse();
}

}  // namespace orbis
