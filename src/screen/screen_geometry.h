// Where things stand on the main screen, defined once for the drawing code and the mouse map
// alike. Positions are 1-based (column, row). Each pane is a frame; its list rows, scroll bar,
// arrows and track are fixed places inside that frame. The buttons' places are the button table
// (button_panel.h); the status line is the row numbered ScreenLastRow.
#pragma once

#include <cstdint>

namespace orbis {

struct CellRect {
  uint8_t left, top, right, bottom;
};

enum Pane : uint8_t { kPcPane = 1, kImagePane = 2 };

// Index 1 (PC pane, left) and 2 (image pane, right); entry 0 is unused.
constexpr CellRect PaneFrame[3] = {{0, 0, 0, 0}, {1, 5, 35, 33}, {52, 5, 80, 33}};

constexpr int kPaneListRows = 25;  // pane rows 1 to 25
constexpr int kFirstListRow = PaneFrame[kPcPane].top + 3;   // screen row of pane row 1: 8
constexpr int kLastListRow = kFirstListRow + kPaneListRows - 1;  // 32
constexpr int kUpArrowRow = PaneFrame[kPcPane].top + 1;     // 6
constexpr int kDownArrowRow = PaneFrame[kPcPane].bottom - 1;  // 32
constexpr int kFirstTrackRow = kFirstListRow;               // 8: the thumb's cell 0
constexpr int kLastTrackRow = PaneFrame[kPcPane].bottom - 3;  // 30: the thumb's cell 22
constexpr int kTrackCells = kLastTrackRow - kFirstTrackRow + 1;  // 23
constexpr int kTitleRow = PaneFrame[kPcPane].top - 1;       // 4: directory and image titles

// The columns a pane's list rows fill, and its scroll-bar column.
constexpr int ListLeft(Pane pane) { return PaneFrame[pane].left + 1; }    // 2, 53
constexpr int ListRight(Pane pane) { return PaneFrame[pane].right - 3; }  // 32, 77
constexpr int ScrollBarColumn(Pane pane) { return PaneFrame[pane].right - 1; }  // 34, 79
constexpr int ListWidth(Pane pane) { return ListRight(pane) - ListLeft(pane) + 1; }  // 31, 25

// The screen row of pane row r.
constexpr int ScreenRowOfPaneRow(int paneRow) { return kFirstListRow + paneRow - 1; }

}  // namespace orbis
