/*
 * Turns one key, click or wheel step into a Command without running it or changing any state.
 * MapViewOf first copies the active side and each pane's drawn list figures, and the three
 * CommandFor functions decide from that copy and the input alone. A click passes through the
 * button, inactive-pane and active-pane tests in turn, and the first that claims it ends the
 * search. Mouse tests compare driver units with cell ranges taken from the same tables and
 * constants the drawing code uses.
 */
#include "shell/command_map.h"

#include "panes/pane_context.h"
#include "screen/button_panel.h"
#include "screen/screen_geometry.h"
#include "shell/program.h"

namespace orbis {
namespace {

using Id = CommandId;

// The driver positions of a cell range: cells c1 to c2 are x from (c1 - 1) * 8 to (c2 - 1) * 8,
// which is the set the map's strict comparisons select (303 < x < 377 is cells 39 to 48).
constexpr int UnitOf(int cell) { return (cell - 1) * 8; }
bool InColumns(MousePoint p, int first, int last) { return UnitOf(first) <= p.x && p.x <= UnitOf(last); }
bool InRows(MousePoint p, int first, int last) { return UnitOf(first) <= p.y && p.y <= UnitOf(last); }
bool InRect(MousePoint p, const CellRect& r) { return InColumns(p, r.left, r.right) && InRows(p, r.top, r.bottom); }
bool OnCell(MousePoint p, int column, int row) { return InColumns(p, column, column) && InRows(p, row, row); }

// y div 8 - 7: the list or track row of y counted from 0 (pane row - 1; negative above the list).
int RowIndex(uint16_t y) { return y / 8 - (kFirstListRow - 1); }

// The buttons, tested first on either pair, whatever the active side.
struct ButtonBinding {
  ButtonIndex button;
  Id command;
  // Must agree with the side checks in OrdinaryKeyCommand, so that a button and its hot key apply
  // on the same side.
  uint8_t side;  // 0: either side; else the only side on which it runs
};
constexpr ButtonBinding kButtonBindings[] = {
    {kSelectAllButton, Id::kSelectAll, 0},         {kClearAllButton, Id::kClearAll, 0},
    {kExtractButton, Id::kExtractFiles, kImageSide}, {kCreateSingleButton, Id::kCreateSingle, kPcSide},
    {kCreateEnhancedButton, Id::kCreateEnhanced, kPcSide}, {kCreateDoubleButton, Id::kCreateDouble, kPcSide},
    {kFilenameButton, Id::kEditImageName, 0},      {kHelpButton, Id::kShowHelp, 0},
    {kQuitButton, Id::kQuit, 0},
};

// True means a button was hit, even if its command does not apply on this side. EXTRACT clicked
// while the PC side is active gives kNothing and still ends the search.
bool ClickOnButton(const MapView& view, MousePoint l, MousePoint r, Command& out) {
  for (const ButtonBinding& b : kButtonBindings) {
    const CellRect inner = ButtonTable[b.button].Inner();
    if (!InRect(l, inner) && !InRect(r, inner)) continue;
    out.id = b.side == 0 || b.side == view.activeSide ? b.command : Id::kNothing;
    return true;
  }
  return false;
}

// A click on the inactive pane's frame gives it the focus and does nothing more.
bool ClickOnInactivePane(const MapView& view, MousePoint l, MousePoint r, Command& out) {
  // A side other than kImageSide counts as the PC side, here and in the functions below.
  const Pane inactive = view.activeSide == kImageSide ? kPcPane : kImagePane;
  if (!InRect(l, PaneFrame[inactive]) && !InRect(r, PaneFrame[inactive])) return false;
  out.id = inactive == kPcPane ? Id::kActivatePcSide : Id::kActivateImageSide;
  return true;
}

// Tests the arrows, then the track, then the list. Thumb and RowIndex both count from 0 at screen
// row 8: with thumb 5, the thumb is on row 13 (y = 96, 96 / 8 - 7 = 5), rows 8 to 12 page up and
// rows 14 to 30 page down. The thumb's own cell matches neither test and gives kNothing.
Command ClickOnActivePane(const MapView& view, MousePoint l, MousePoint r) {
  const Pane pane = view.activeSide == kImageSide ? kImagePane : kPcPane;
  const MapView::PaneView& v = pane == kPcPane ? view.pc : view.image;
  const int bar = ScrollBarColumn(pane);
  // Signed copies, since RowIndex can be negative and would turn into a huge number when compared
  // with a uint32_t.
  const int thumb = static_cast<int>(v.thumb), rowsDrawn = static_cast<int>(v.rowsDrawn);
  const int cursorRow = static_cast<int>(v.cursorRow);
  auto onBar = [&](MousePoint p) { return InColumns(p, bar, bar); };
  // Without the lower bound on y, cells above the track would count as page up: row 6 has index
  // -2, which is below every thumb position.
  auto trackAbove = [&](MousePoint p) { return onBar(p) && p.y >= UnitOf(kFirstListRow) && RowIndex(p.y) < thumb; };
  auto trackBelow = [&](MousePoint p) {
    return onBar(p) && InRows(p, kFirstTrackRow, kLastTrackRow) && RowIndex(p.y) > thumb;
  };
  auto onList = [&](MousePoint p) {
    // Bounded by the rows actually drawn, so a click below the last entry of a short list selects
    // nothing.
    return InColumns(p, ListLeft(pane), ListRight(pane)) && p.y >= UnitOf(kFirstListRow) && RowIndex(p.y) < rowsDrawn;
  };

  if (OnCell(l, bar, kUpArrowRow)) return {Id::kMoveUp};
  if (OnCell(l, bar, kDownArrowRow)) return {Id::kMoveDown};
  if (OnCell(r, bar, kUpArrowRow)) return {Id::kMoveToFirst};
  if (OnCell(r, bar, kDownArrowRow)) return {Id::kMoveToLast};
  if (trackAbove(l) || trackAbove(r)) return {Id::kPageUp};
  if (trackBelow(l) || trackBelow(r)) return {Id::kPageDown};
  // Pane rows count from 1, hence the + 1: y = 96 gives index 5 and pane row 6. A left click on
  // the cursor's own row falls through to kNothing, while a right click there still enters the
  // item.
  if (onList(l) && RowIndex(l.y) + 1 != cursorRow) return {Id::kMoveToRow, static_cast<uint32_t>(RowIndex(l.y) + 1)};
  if (onList(r)) return {Id::kMoveToRowAndEnter, static_cast<uint32_t>(RowIndex(r.y) + 1)};
  return {Id::kNothing};
}

Id ExtendedKeyCommand(uint8_t scanCode) {
  switch (scanCode) {
    case 72: return Id::kMoveUp;
    case 80: return Id::kMoveDown;
    case 73: return Id::kPageUp;
    case 81: return Id::kPageDown;
    case 71: return Id::kMoveToFirst;
    case 79: return Id::kMoveToLast;
    case 75: return Id::kActivatePcSide;     // Left arrow: the left pane
    case 77: return Id::kActivateImageSide;  // Right arrow: the right pane
    default: return Id::kRedraw;             // nothing changes; the main loop redraws
  }
}

// Expects letters already in upper case, as CommandForKey passes them. A letter for the other side
// gives kNothing, so the loop waits on without a redraw.
Id OrdinaryKeyCommand(uint8_t side, uint8_t key) {
  const bool pc = side == kPcSide;
  switch (key) {
    case ' ': return Id::kToggleAndMoveOn;
    case 13: return Id::kEnterItem;
    case 'A': return Id::kSelectAll;
    case 'C': return Id::kClearAll;
    case 'F': return Id::kEditImageName;
    case 'S': return pc ? Id::kCreateSingle : Id::kNothing;
    case 'E': return pc ? Id::kCreateEnhanced : Id::kNothing;
    case 'D': return pc ? Id::kCreateDouble : Id::kNothing;
    case 'X': return pc ? Id::kNothing : Id::kExtractFiles;
    case 'R': return Id::kRescan;
    case 'H': return Id::kShowHelp;
    case 'Q': return Id::kQuit;
    default: return Id::kNothing;
  }
}

}  // namespace

MapView MapViewOf(const Program& p) {
  MapView v;
  v.activeSide = p.panes.ActiveSide;
  v.pc = {p.pc.list.thumb, p.pc.list.rowsDrawn, p.pc.list.cursorRow};
  v.image = {p.image.list.thumb, p.image.list.rowsDrawn, p.image.list.cursorRow};
  return v;
}

// Extended codes are handled before the case change, because a scan code from 97 to 122 would
// otherwise be shifted by 32 like a letter.
Command CommandForKey(const MapView& view, bool extended, uint8_t key) {
  if (extended) return {ExtendedKeyCommand(key)};
  const uint8_t upper = (key >= 'a' && key <= 'z') ? static_cast<uint8_t>(key - 32) : key;
  return {OrdinaryKeyCommand(view.activeSide, upper)};
}

// The unused pair (0, 0) reads as column 1, row 1. Every button and pane region starts at row 5 or
// lower, so testing both pairs each time cannot produce a false hit.
Command CommandForClick(const MapView& view, MousePoint left, MousePoint right) {
  Command c;
  if (ClickOnButton(view, left, right, c)) return c;
  if (ClickOnInactivePane(view, left, right, c)) return c;
  return ClickOnActivePane(view, left, right);
}

// Unlike a click, a wheel step counts over all 25 list rows, drawn or not, and over the bar from
// arrow to arrow (rows 6 to 32). Over the inactive pane it does nothing and leaves the focus where
// it is.
Command CommandForWheel(const MapView& view, MousePoint at, int direction) {
  const Pane pane = view.activeSide == kImageSide ? kImagePane : kPcPane;
  const int bar = ScrollBarColumn(pane);
  const bool overList = InColumns(at, ListLeft(pane), ListRight(pane)) && InRows(at, kFirstListRow, kLastListRow);
  const bool overBar = InColumns(at, bar, bar) && InRows(at, kUpArrowRow, kDownArrowRow);
  if (!overList && !overBar) return {Id::kNothing};
  return {direction < 0 ? Id::kWheelUp : Id::kWheelDown};
}

}  // namespace orbis
