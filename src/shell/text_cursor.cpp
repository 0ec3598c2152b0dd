#include "shell/text_cursor.h"

namespace orbis {
namespace {
constexpr int kEgaLastRow = 42;  // 43 rows: the EGA font's cursor lines
}

void HideTextCursor(Program& program) {
  Console& con = program.console;
  if (con.ScreenLastRow() == kEgaLastRow) {
    con.SetCursorShape(0x26, 0x07);
  } else {
    con.SetCursorShape(0x3E, 0x1F);
  }
}

void ShowTextCursor(Program& program) {
  Console& con = program.console;
  if (con.ScreenLastRow() == kEgaLastRow) {
    con.SetCursorShape(0x06, 0x07);
  } else {
    con.SetCursorShape(0x1E, 0x1F);
  }
}

void ShowMouseIfPresent(Program& program) {
  if (program.mouse.MousePresent) program.mouse.ShowMouse();
}

}  // namespace orbis
