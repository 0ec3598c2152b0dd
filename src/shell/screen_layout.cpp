/*
 * Draws the fixed parts of the screen: the title bar, the totals labels and the double-line frames
 * of the two panes with their headings, arrows and scroll tracks. Columns and rows count from 1,
 * and each drawing step sets TextAttribute first, as that one console-wide colour applies to
 * whatever is written next. DrawTitleScreen clears the window, so it has to run before
 * DrawPaneFrames, which can be called again on its own to move the highlight.
 */
#include "shell/screen_layout.h"

#include "shell/status_line.h"

namespace orbis {

// Indexed by pane number, 1 left and 2 right; entry 0 is a filler that keeps index and number
// equal.
const PaneRect PaneFrame[3] = {
    {0, 0, 0, 0},
    {1, 5, 35, 33},
    {52, 5, 80, 33},
};

namespace {

constexpr uint8_t kBackgroundColour = 0x72;   // green on light grey
constexpr uint8_t kTitleBarColour = 0x4F;     // white on red
constexpr uint8_t kLabelColour = 0x70;        // black on light grey
constexpr uint8_t kFrameColour = 0x78;        // dark grey on light grey
constexpr uint8_t kActiveFrameColour = 0x7F;  // white on light grey
constexpr uint8_t kTrackColour = 0x76;        // brown on light grey
constexpr uint8_t kArrowColour = 0x4E;        // yellow on red
constexpr uint8_t kHeadingColour = 0x2E;      // yellow on green

struct Label {
  uint8_t column, row;
  const char* text;
};

// The start columns differ so that the colons line up, at column 20 on the left (9 + 12 - 1 and 6
// + 15 - 1) and at column 70 on the right.
constexpr Label kTotalsLabels[] = {
    {9, 35, "TOTAL FILES:"},     {9, 36, "TOTAL BYTES:"},     {6, 38, "FILES SELECTED:"},
    {6, 39, "SECTORS (128b):"},  {6, 40, "SECTORS (256b):"},  {58, 35, "FILES LISTED:"},
    {58, 36, "SECTORS USED:"},   {58, 37, "FREE SECTORS:"},   {56, 39, "FILES SELECTED:"},
    {56, 40, "BYTES (APROX.):"},
};

constexpr const char* kHeadings[3] = {
    "",
    "No   FILENAME    SIZE  /128/256",
    "No   FILENAME   SECT BGIN",
};

void WriteAt(Console& con, int column, int row, const char* text) {
  con.PlaceCursor(column, row);
  con.WriteText(text);
}

void WriteThree(Console& con, int column, int row, uint8_t a, uint8_t b, uint8_t c) {
  con.PlaceCursor(column, row);
  con.WriteChar(a);
  con.WriteChar(b);
  con.WriteChar(c);
}

void DrawOneFrame(Program& program, int pane, bool highlighted) {
  Console& con = program.console;
  const PaneRect& f = PaneFrame[pane];
  const uint8_t L = f.left, T = f.top, R = f.right, B = f.bottom;

  con.TextAttribute = highlighted ? kActiveFrameColour : kFrameColour;
  // The runs overwrite each other where they cross, so the corners and junctions must be written
  // after both loops. Pane 1 gets lines on rows 5, 7 and 33 and columns 1, 33 and 35.
  for (uint8_t row : {T, static_cast<uint8_t>(T + 2), B}) DrawHorizontalRun(program, L, R, row, 0xCD);
  for (uint8_t column : {L, static_cast<uint8_t>(R - 2), R}) DrawVerticalRun(program, T, B, column, 0xBA);

  con.PlaceCursor(L, T);
  con.WriteChar(0xC9);
  con.PlaceCursor(L, T + 2);
  con.WriteChar(0xCC);
  con.PlaceCursor(L, B);
  con.WriteChar(0xC8);
  WriteThree(con, R - 2, T, 0xCB, 0xCD, 0xBB);
  WriteThree(con, R - 2, T + 2, 0xCE, 0xCD, 0xB9);
  // No horizontal run lies on row B - 2; these three characters close the box of the down arrow.
  WriteThree(con, R - 2, B - 2, 0xCC, 0xCD, 0xB9);
  WriteThree(con, R - 2, B, 0xCA, 0xCD, 0xBC);

  con.TextAttribute = kTrackColour;
  DrawVerticalRun(program, T + 3, B - 3, R - 1, 0xB2);

  con.TextAttribute = kArrowColour;
  con.PlaceCursor(R - 1, T + 1);
  con.WriteChar(0x1E);
  con.PlaceCursor(R - 1, B - 1);
  con.WriteChar(0x1F);

  // Each heading exactly fills the space up to the line at R - 2: 31 characters in columns 2 to
  // 32, 25 in columns 53 to 77. A longer one would overwrite that line.
  con.TextAttribute = kHeadingColour;
  WriteAt(con, L + 1, T + 1, kHeadings[pane]);
}

}  // namespace

void DrawHorizontalRun(Program& program, uint8_t from, uint8_t to, uint8_t row, uint8_t ch) {
  Console& con = program.console;
  // Both ends are drawn. The counter is an int because a uint8_t would wrap round and never pass
  // an end of 255.
  for (int column = from; column <= to; ++column) {
    con.PlaceCursor(column, row);
    con.WriteChar(ch);
  }
}

void DrawVerticalRun(Program& program, uint8_t from, uint8_t to, uint8_t column, uint8_t ch) {
  Console& con = program.console;
  for (int row = from; row <= to; ++row) {
    con.PlaceCursor(column, row);
    con.WriteChar(ch);
  }
}

void DrawTitleScreen(Program& program) {
  Console& con = program.console;
  con.TextAttribute = kBackgroundColour;
  con.ClearWindow();

  con.TextAttribute = kTitleBarColour;
  con.PlaceCursor(1, 1);
  for (int run = 0; run < 16; ++run) con.WriteText("          ");

  con.TextAttribute = kLabelColour;
  for (const Label& label : kTotalsLabels) WriteAt(con, label.column, label.row, label.text);

  ClearStatusLine(program);
}

void DrawPaneFrames(Program& program, uint8_t leftHighlighted, uint8_t rightHighlighted) {
  DrawOneFrame(program, 1, leftHighlighted == 1);
  DrawOneFrame(program, 2, rightHighlighted == 1);
}

}  // namespace orbis
