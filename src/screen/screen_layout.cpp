/*
 * Draws the parts of the main screen that do not depend on its data: title bar, totals labels and
 * the two pane frames. DrawTitleScreen clears the whole window, so it has to run before
 * DrawPaneFrames or anything else that should stay visible. Pane positions come from the shared
 * geometry constants, and the run helpers draw in whatever TextAttribute their caller has set.
 */
#include "screen/screen_layout.h"

#include "screen/colours.h"
#include "screen/status_line.h"

namespace orbis {

namespace {

struct Label {
  uint8_t column, row;
  const char* text;
};

// Start columns differ so that the colons line up: in column 20 on the left and column 70 on the
// right.
constexpr Label kTotalsLabels[] = {
    {9, 35, "TOTAL FILES:"},     {9, 36, "TOTAL BYTES:"},     {6, 38, "FILES SELECTED:"},
    {6, 39, "SECTORS (128b):"},  {6, 40, "SECTORS (256b):"},  {58, 35, "FILES LISTED:"},
    {58, 36, "SECTORS USED:"},   {58, 37, "FREE SECTORS:"},   {56, 39, "FILES SELECTED:"},
    {56, 40, "BYTES (APROX.):"},
};

// Indexed by pane number. The texts are 31 and 25 characters long, exactly each pane's ListWidth;
// a longer one would run into the line left of the scroll bar.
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

void DrawOneFrame(ScreenContext& screen, int pane, bool highlighted) {
  Console& con = screen.console;
  const CellRect& f = PaneFrame[pane];
  const uint8_t L = f.left, T = f.top, R = f.right, B = f.bottom;

  con.TextAttribute = highlighted ? colours::kActivePaneFrame : colours::kPaneFrame;
  // The cast keeps all three list elements uint8_t, as the braced list needs one type. For the
  // left pane the rows are 5, 7 and 33.
  for (uint8_t row : {T, static_cast<uint8_t>(T + 2), B}) DrawHorizontalRun(screen, L, R, row, 0xCD);
  for (uint8_t column : {L, static_cast<uint8_t>(R - 2), R}) DrawVerticalRun(screen, T, B, column, 0xBA);

  // Corners and junctions go in last, replacing the plain line characters where the runs met or
  // crossed.
  con.PlaceCursor(L, T);
  con.WriteChar(0xC9);
  con.PlaceCursor(L, T + 2);
  con.WriteChar(0xCC);
  con.PlaceCursor(L, B);
  con.WriteChar(0xC8);
  WriteThree(con, R - 2, T, 0xCB, 0xCD, 0xBB);
  WriteThree(con, R - 2, T + 2, 0xCE, 0xCD, 0xB9);
  // Closes off the down arrow's cell: with the bottom at 33 this divider is on row 31, between the
  // track's end at 30 and the arrow at 32.
  WriteThree(con, R - 2, B - 2, 0xCC, 0xCD, 0xB9);
  WriteThree(con, R - 2, B, 0xCA, 0xCD, 0xBC);

  const Pane which = static_cast<Pane>(pane);
  const uint8_t bar = static_cast<uint8_t>(ScrollBarColumn(which));
  con.TextAttribute = colours::kScrollTrack;
  DrawVerticalRun(screen, kFirstTrackRow, kLastTrackRow, bar, 0xB2);

  con.TextAttribute = colours::kScrollArrow;
  con.PlaceCursor(bar, kUpArrowRow);
  con.WriteChar(0x1E);
  con.PlaceCursor(bar, kDownArrowRow);
  con.WriteChar(0x1F);

  con.TextAttribute = colours::kColumnHeading;
  WriteAt(con, ListLeft(which), T + 1, kHeadings[pane]);
}

}  // namespace

void DrawHorizontalRun(ScreenContext& screen, uint8_t from, uint8_t to, uint8_t row, uint8_t ch) {
  Console& con = screen.console;
  // The counter is an int so that the loop also ends when `to` is 255, where a uint8_t would wrap
  // to 0.
  for (int column = from; column <= to; ++column) {
    con.PlaceCursor(column, row);
    con.WriteChar(ch);
  }
}

void DrawVerticalRun(ScreenContext& screen, uint8_t from, uint8_t to, uint8_t column, uint8_t ch) {
  Console& con = screen.console;
  for (int row = from; row <= to; ++row) {
    con.PlaceCursor(column, row);
    con.WriteChar(ch);
  }
}

void DrawTitleScreen(ScreenContext& screen) {
  Console& con = screen.console;
  con.TextAttribute = colours::kScreenBackground;
  con.ClearWindow();

  con.TextAttribute = colours::kTitleBar;
  con.PlaceCursor(1, 1);
  // 16 runs of 10 blanks make 160 cells, two full rows of 80, with the text flowing on from row 1
  // to row 2.
  for (int run = 0; run < 16; ++run) con.WriteText("          ");

  con.TextAttribute = colours::kTotalsLabel;
  for (const Label& label : kTotalsLabels) WriteAt(con, label.column, label.row, label.text);

  ClearStatusLine(screen);
}

void DrawPaneFrames(ScreenContext& screen, uint8_t leftHighlighted, uint8_t rightHighlighted) {
  // Only the value 1 highlights; any other value draws the ordinary frame.
  DrawOneFrame(screen, 1, leftHighlighted == 1);
  DrawOneFrame(screen, 2, rightHighlighted == 1);
}

}  // namespace orbis
