#include "shell/help_screen.h"

#include "panes/pane_display.h"
#include "screen/colours.h"
#include "screen/screen_layout.h"
#include "screen/status_line.h"
#include "screen/text_cursor.h"
#include "shell/help_text.h"
#include "shell/screen_redraw.h"

namespace orbis {
namespace {

// The box: columns 8 to 73, rows 4 to 40, a title bar on row 5 and a rule on row 6; the text
// window is one column wider and one row taller than the text, so nothing wraps or scrolls.
constexpr uint8_t kBoxLeft = 8, kBoxRight = 73, kBoxTop = 4, kBoxBottom = 40, kBoxRule = 6;
constexpr int kTitleRow = 5;
constexpr int kTextLeft = 9, kTextTop = 7;
constexpr const char* kTitleText = "                     ORBISDISK HELP SYSTEM                      ";

void DrawBox(Program& p) {
  Console& con = p.console;
  con.TextAttribute = colours::kHelpBox;
  DrawVerticalRun(p, kBoxTop, kBoxBottom, kBoxLeft, 0xBA);
  DrawVerticalRun(p, kBoxTop, kBoxBottom, kBoxRight, 0xBA);
  for (uint8_t row : {kBoxTop, kBoxBottom, kBoxRule}) DrawHorizontalRun(p, kBoxLeft, kBoxRight, row, 0xCD);
  struct Corner {
    uint8_t column, row, ch;
  };
  for (const Corner& c : {Corner{kBoxLeft, kBoxRule, 0xCC}, Corner{kBoxRight, kBoxRule, 0xB9},
                          Corner{kBoxLeft, kBoxTop, 0xC9}, Corner{kBoxRight, kBoxTop, 0xBB},
                          Corner{kBoxLeft, kBoxBottom, 0xC8}, Corner{kBoxRight, kBoxBottom, 0xBC}}) {
    con.PlaceCursor(c.column, c.row);
    con.WriteChar(c.ch);
  }
  con.TextAttribute = colours::kHelpTitleBar;
  con.PlaceCursor(kBoxLeft + 1, kTitleRow);
  con.WriteText(kTitleText);
}

// One line of stored text: mark-up characters set the colour and take no cell.
void WriteHelpLine(Console& con, const char* line) {
  for (const char* c = line; *c; ++c) {
    switch (*c) {
      case '!': con.TextAttribute = colours::kHelpHeading; break;
      case '"': con.TextAttribute = colours::kHelpKeyName; break;
      case '%': con.TextAttribute = colours::kHelpPageNumber; break;
      case '#': con.TextAttribute = colours::kHelpBody; break;
      default: con.WriteChar(static_cast<uint8_t>(*c)); break;
    }
  }
  con.EndLine();
}

// One turn of a wait over the help: a wheel step is thrown away, a mouse report waiting is left
// to the caller's next look, and only with neither is new input waited for. False when the
// input has ended.
bool WaitOverHelp(Console& con, MouseDriver& mouse) {
  WheelStep turned;
  if (mouse.TakeWheelStep(turned) || con.MouseReportPending()) return true;
  return con.WaitForInput();
}

// Waits for a key or a mouse button; then every waiting key is thrown away and a held button is
// waited out (keys typed meanwhile are thrown away too, so that they cannot skip the next page).
// A wheel turned over the help scrolls nothing, then or later. False when the input has ended.
bool WaitForAnyInput(Program& p) {
  Console& con = p.console;
  MouseDriver& mouse = p.mouse;
  ShowMouseIfPresent(p);
  bool open = true;
  while (open && !con.KeyWaiting() && !mouse.AnyMouseButtonDown()) open = WaitOverHelp(con, mouse);
  mouse.HideMouse();
  while (con.KeyWaiting()) con.ReadKeyChar();  // both bytes of an extended key
  while (open && mouse.AnyMouseButtonDown()) {
    while (con.KeyWaiting()) con.ReadKeyChar();  // a key typed while the button is held belongs here too
    open = WaitOverHelp(con, mouse);
  }
  while (con.KeyWaiting()) con.ReadKeyChar();
  WheelStep turned;
  while (mouse.TakeWheelStep(turned)) {}
  return open;
}

}  // namespace

void DrawHelpPage(Program& p, int page) {
  Console& con = p.console;
  DrawBox(p);
  const int lastRow = con.ScreenLastRow();
  con.SetWindow(kTextLeft, kTextTop, kBoxRight, kBoxBottom);
  con.PlaceCursor(1, 1);
  con.TextAttribute = colours::kHelpBody;
  for (int line = 1; line <= kHelpPageLines; ++line) WriteHelpLine(con, HelpText[(page - 1) * kHelpPageLines + line]);
  con.SetWindow(1, 1, kScreenColumns, lastRow + 1);
}

void ShowHelp(Program& p) {
  DrawPaneFrames(p, 0, 0);
  RedrawScrollThumb(p, kPcPane);  // the frames were drawn over the thumbs
  RedrawScrollThumb(p, kImagePane);
  bool open = true;
  for (uint8_t page = 1; page <= 2 && open; ++page) {
    p.shell.HelpPage = page;
    DrawHelpPage(p, page);
    ShowMessage(p, "Press any key to continue ...", colours::kResultMessage, false);
    open = WaitForAnyInput(p);
  }
  p.shell.HelpPage = 0;
  DrawMainScreen(p);
}

}  // namespace orbis
