/*
 * Paints the nine command buttons and the image name for a Program, using a fixed table for places
 * and captions and a local colour table for the states. DrawButtons repaints everything on each
 * call, reading the states from program.buttons and the name from program.shell, and changes
 * neither.
 */
#include "shell/button_panel.h"

#include "shell/screen_layout.h"

namespace orbis {

// The index is the ButtonIndex value, so the rows cannot be reordered alone. Corners are 1-based
// screen cells and include the frame lines.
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

struct StateColours {
  uint8_t frame, caption, hotKey;
};

// Indexed by ButtonState: disabled, ready, busy.
constexpr StateColours kStateColours[3] = {
    {0x78, 0x78, 0x78},  // all dark grey on light grey
    {0x7F, 0x70, 0x74},  // white frame, black captions, red hot key
    {0x74, 0x70, 0x74},  // red frame, black captions, red hot key
};

constexpr uint8_t kImageNameColour = 0x5B;  // light cyan on magenta

void DrawButton(Program& program, const ButtonDef& b, uint8_t state) {
  Console& con = program.console;
  // States outside 0 to 2 are drawn as ready instead of reading past the table.
  const StateColours& colours = kStateColours[state <= 2 ? state : 1];
  const uint8_t L = b.left, T = b.top, R = b.right, B = b.bottom;

  con.TextAttribute = colours.frame;
  DrawHorizontalRun(program, L + 1, R - 1, T, 0xC4);
  DrawHorizontalRun(program, L + 1, R - 1, B, 0xC4);
  DrawVerticalRun(program, T + 1, B - 1, L, 0xB3);
  DrawVerticalRun(program, T + 1, B - 1, R, 0xB3);
  con.PlaceCursor(L, T);
  con.WriteChar(0xDA);
  con.PlaceCursor(R, T);
  con.WriteChar(0xBF);
  con.PlaceCursor(L, B);
  con.WriteChar(0xC0);
  con.PlaceCursor(R, B);
  con.WriteChar(0xD9);

  con.TextAttribute = colours.caption;
  con.PlaceCursor(L + 1, T + 1);
  con.WriteText(b.caption1);
  // Shows text only on the four-row buttons; on a three-row one, T + 2 equals B and the empty
  // caption leaves the frame line intact.
  con.PlaceCursor(L + 1, T + 2);
  con.WriteText(b.caption2);

  con.TextAttribute = colours.hotKey;
  // Offsets are from the frame corner, not the caption: for EXTRACT, 43 + 2 is column 45, the X of
  // a caption that starts in column 44.
  con.PlaceCursor(L + b.hotColumn, T + b.hotRow);
  con.WriteChar(static_cast<uint8_t>(b.hotKey));
}

}  // namespace

void DrawButtons(Program& program) {
  for (int i = kSelectAllButton; i <= kQuitButton; ++i)
    DrawButton(program, ButtonTable[i], program.buttons.ButtonStates[i]);

  Console& con = program.console;
  const ButtonDef& name = ButtonTable[kFilenameButton];
  con.TextAttribute = kImageNameColour;
  // Row 32, the blank second caption row of the FILENAME button, whose inside is 12 cells wide,
  // columns 37 to 48.
  con.PlaceCursor(name.left + 1, name.top + 2);
  con.WriteText(program.shell.ImageFileName);
}

}  // namespace orbis
