/*
 * Draws the command buttons from a constant table, coloured by the states kept in the screen's
 * ButtonPanel. The setters only record a value there; the screen changes when DrawButtons next
 * runs. DrawButtons repaints every button and the image name, then compares the panel with the
 * copies of what it last showed, and presents at once only when they differ.
 */
#include "screen/button_panel.h"

#include "screen/colours.h"
#include "screen/screen_layout.h"

namespace orbis {

// Rows must stay in ButtonIndex order. The hot-key offsets count from the frame's corner, not from
// the caption: SELECT ALL has left 38 and offset 8, so its A lands on column 46, the eighth cell
// of a caption that starts at 39.
const ButtonDef ButtonTable[10] = {
    {0, 0, 0, 0, "", "", ' ', 0, 0},
    {38, 5, 49, 7, "SELECT ALL", "", 'A', 8, 1},
    {38, 8, 49, 10, "CLEAR  ALL", "", 'C', 1, 1},
    {43, 13, 51, 15, "EXTRACT", "", 'X', 2, 1},
    {36, 18, 45, 21, " CREATE ", " SINGLE ", 'S', 2, 2},
    {36, 22, 45, 25, " CREATE ", "ENHANCED", 'E', 1, 2},
    {36, 26, 45, 29, " CREATE ", " DOUBLE ", 'D', 2, 2},
    {36, 30, 49, 33, "  FILENAME  ", "", 'F', 3, 1},
    {40, 35, 47, 37, " HELP ", "", 'H', 2, 1},
    {40, 38, 47, 40, " QUIT ", "", 'Q', 2, 1},
};

namespace {

// Indexed by ButtonState: disabled, ready, busy.
constexpr colours::ButtonColours kStateColours[3] = {colours::kDisabledButton, colours::kReadyButton,
                                                      colours::kBusyButton};

void DrawButton(ScreenContext& screen, const ButtonDef& b, uint8_t state) {
  Console& con = screen.console;
  // A state above 2 would index past the three colour sets, so it is drawn as ready.
  const colours::ButtonColours& look = kStateColours[state <= 2 ? state : 1];
  const uint8_t L = b.left, T = b.top, R = b.right, B = b.bottom;

  con.TextAttribute = look.frame;
  DrawHorizontalRun(screen, L + 1, R - 1, T, 0xC4);
  DrawHorizontalRun(screen, L + 1, R - 1, B, 0xC4);
  DrawVerticalRun(screen, T + 1, B - 1, L, 0xB3);
  DrawVerticalRun(screen, T + 1, B - 1, R, 0xB3);
  con.PlaceCursor(L, T);
  con.WriteChar(0xDA);
  con.PlaceCursor(R, T);
  con.WriteChar(0xBF);
  con.PlaceCursor(L, B);
  con.WriteChar(0xC0);
  con.PlaceCursor(R, B);
  con.WriteChar(0xD9);

  con.TextAttribute = look.caption;
  con.PlaceCursor(L + 1, T + 1);
  con.WriteText(b.caption1);
  // On a three-row button this is the bottom frame row, so only the four-row CREATE buttons have
  // room for a second caption.
  con.PlaceCursor(L + 1, T + 2);
  con.WriteText(b.caption2);

  // Drawn last, because it overwrites one caption letter in its own colour.
  con.TextAttribute = look.hotKey;
  con.PlaceCursor(L + b.hotColumn, T + b.hotRow);
  con.WriteChar(static_cast<uint8_t>(b.hotKey));
}

}  // namespace

void DrawButtons(ScreenContext& screen) {
  for (int i = kSelectAllButton; i <= kQuitButton; ++i)
    DrawButton(screen, ButtonTable[i], screen.buttons.ButtonStates[i]);

  Console& con = screen.console;
  const ButtonDef& name = ButtonTable[kFilenameButton];
  con.TextAttribute = colours::kImageName;
  con.PlaceCursor(name.left + 1, name.top + 2);
  con.WriteText(screen.buttons.ImageFileName);

  // A button that changed during work is seen at once; a redraw of the same states is not worth
  // a look of its own (the wait that follows presents it).
  ButtonPanel& panel = screen.buttons;
  // DrawnStates starts as 0xFF, which matches no ButtonState, so the first draw is always
  // presented.
  bool changed = panel.DrawnImageFileName != panel.ImageFileName;
  for (int i = kSelectAllButton; i <= kQuitButton; ++i) changed |= panel.DrawnStates[i] != panel.ButtonStates[i];
  if (!changed) return;
  for (int i = kSelectAllButton; i <= kQuitButton; ++i) panel.DrawnStates[i] = panel.ButtonStates[i];
  panel.DrawnImageFileName = panel.ImageFileName;
  con.PresentDuringWork();
}

void SetButtonState(ScreenContext& screen, ButtonIndex button, ButtonState state) {
  screen.buttons.ButtonStates[button] = state;
}

void SetImageFileName(ScreenContext& screen, std::string_view name) { screen.buttons.ImageFileName = name; }

void SetCommonLayouts(ScreenContext& screen, bool common) { screen.buttons.CommonLayouts = common; }

// The Drawn copies are left alone, so the next DrawButtons still notices what the reset changed.
void ResetButtons(ScreenContext& screen) {
  for (int i = kSelectAllButton; i <= kQuitButton; ++i) screen.buttons.ButtonStates[i] = kButtonReady;
  screen.buttons.ImageFileName = kDefaultImageFileName;
}

}  // namespace orbis
