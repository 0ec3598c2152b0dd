// The command map on its own: every mouse region with its comparisons and button rules, the wheel,
// the key tables and the side checks, as the command values they give.
#include <gtest/gtest.h>

#include <string>

#include "panes/pane_context.h"
#include "shell/command_map.h"

namespace orbis {
namespace {

using Id = CommandId;

// Converts a 1-based text cell to mouse driver units, 8 to a cell, and gives the cell's top left
// corner. Cell(39, 6) is {304, 40}, the same point the exact-comparison test below writes out by
// hand. Column and row must be at least 1, since a 0 would turn negative and wrap in the unsigned
// cast.
MousePoint Cell(int column, int row) {
  return {static_cast<uint16_t>((column - 1) * 8), static_cast<uint16_t>((row - 1) * 8)};
}

// Both panes get the same thumb, rows drawn and cursor row, so when a test swaps the active side,
// a different command can come only from the side itself. The defaults describe a full pane of 25
// rows with the thumb at the top and the cursor on the first row.
MapView View(uint8_t side, uint32_t thumb = 0, uint32_t rowsDrawn = 25, uint32_t cursorRow = 1) {
  MapView v;
  v.activeSide = side;
  v.pc = {thumb, rowsDrawn, cursorRow};
  v.image = {thumb, rowsDrawn, cursorRow};
  return v;
}

// CommandForClick takes one position for each button, left first. The button that is not pressed
// is passed as {0, 0}, which is also the corner of cell (1, 1), so a test cell has to lie
// elsewhere to be told apart from no press.
Command Click(const MapView& v, int column, int row, bool left) {
  const MousePoint none{0, 0};
  return left ? CommandForClick(v, Cell(column, row), none) : CommandForClick(v, none, Cell(column, row));
}

// Labels a failing table entry. The cases run in loops, so without this trace a failure would not
// tell which cell or button it came from.
std::string Where(int column, int row, bool left) {
  return std::to_string(column) + "," + std::to_string(row) + (left ? " left" : " right");
}

// One cell is tried under both active sides. An entry whose two ids differ therefore shows a
// command that depends on which pane has the focus.
struct RegionCase {
  int column, row;
  Id pc, image;  // with the PC side active, with the image side active
};

// The buttons are tested before anything else: the rows drawn and the thumb make no difference.
TEST(CommandMap, ButtonRegionsAreTheInnerAreasOfTheirFrames) {
  // The cells come in pairs that pin the edges of each area. SELECT ALL answers on columns 39 and
  // 48 of row 6, while 38 and 49 on the same row, and rows 5 and 7, are its frame and give
  // nothing. EXTRACT answers only with the image side active and the three CREATE buttons only
  // with the PC side active; the other buttons work from either side.
  const RegionCase cases[] = {
      {39, 6, Id::kSelectAll, Id::kSelectAll},           {48, 6, Id::kSelectAll, Id::kSelectAll},
      {38, 6, Id::kNothing, Id::kNothing},               {49, 6, Id::kNothing, Id::kNothing},
      {40, 5, Id::kNothing, Id::kNothing},               {40, 7, Id::kNothing, Id::kNothing},
      {39, 9, Id::kClearAll, Id::kClearAll},             {48, 9, Id::kClearAll, Id::kClearAll},
      {44, 14, Id::kNothing, Id::kExtractFiles},         {50, 14, Id::kNothing, Id::kExtractFiles},
      {43, 14, Id::kNothing, Id::kNothing},              {51, 14, Id::kNothing, Id::kNothing},
      {37, 19, Id::kCreateSingle, Id::kNothing},         {44, 20, Id::kCreateSingle, Id::kNothing},
      {36, 19, Id::kNothing, Id::kNothing},             {45, 20, Id::kNothing, Id::kNothing},
      {40, 18, Id::kNothing, Id::kNothing},              {40, 21, Id::kNothing, Id::kNothing},
      {37, 23, Id::kCreateEnhanced, Id::kNothing},       {44, 24, Id::kCreateEnhanced, Id::kNothing},
      {37, 27, Id::kCreateDouble, Id::kNothing},         {44, 28, Id::kCreateDouble, Id::kNothing},
      {37, 31, Id::kEditImageName, Id::kEditImageName},  {48, 32, Id::kEditImageName, Id::kEditImageName},
      {40, 30, Id::kNothing, Id::kNothing},              {40, 33, Id::kNothing, Id::kNothing},
      {41, 36, Id::kShowHelp, Id::kShowHelp},            {46, 36, Id::kShowHelp, Id::kShowHelp},
      {40, 36, Id::kNothing, Id::kNothing},              {47, 36, Id::kNothing, Id::kNothing},
      {41, 39, Id::kQuit, Id::kQuit},                    {46, 39, Id::kQuit, Id::kQuit},
      {40, 39, Id::kNothing, Id::kNothing},              {42, 38, Id::kNothing, Id::kNothing},
      {42, 40, Id::kNothing, Id::kNothing},              {40, 45, Id::kNothing, Id::kNothing},
  };
  for (const RegionCase& tc : cases) {
    // Each cell is clicked with both buttons against the same expected id, so these regions must
    // not distinguish left from right, unlike the list and the scroll bar arrows.
    for (bool left : {true, false}) {
      SCOPED_TRACE(Where(tc.column, tc.row, left));
      EXPECT_EQ(Click(View(kPcSide), tc.column, tc.row, left).id, tc.pc);
      EXPECT_EQ(Click(View(kImageSide), tc.column, tc.row, left).id, tc.image);
    }
  }
}

// The first click on an inactive pane must not also act on what lies under it. Cell (10, 12) gives
// kMoveToRow while the PC side is active but kActivatePcSide while the image side is. The inactive
// area includes the frame, from row 5 to row 33, so corners that do nothing in an active pane
// still switch the focus. Only the left button is tried here.
TEST(CommandMap, AClickOnTheInactivePaneOnlyGivesItTheFocus) {
  const RegionCase cases[] = {
      {1, 5, Id::kNothing, Id::kActivatePcSide},          {35, 33, Id::kNothing, Id::kActivatePcSide},
      {10, 12, Id::kMoveToRow, Id::kActivatePcSide},      {34, 6, Id::kMoveUp, Id::kActivatePcSide},
      {10, 4, Id::kNothing, Id::kNothing},                {10, 34, Id::kNothing, Id::kNothing},
      {36, 12, Id::kNothing, Id::kNothing},
      {52, 5, Id::kActivateImageSide, Id::kNothing},      {80, 33, Id::kActivateImageSide, Id::kNothing},
      {60, 12, Id::kActivateImageSide, Id::kMoveToRow},   {51, 12, Id::kNothing, Id::kNothing},
      {60, 4, Id::kNothing, Id::kNothing},                {60, 34, Id::kNothing, Id::kNothing},
  };
  for (const RegionCase& tc : cases) {
    SCOPED_TRACE(Where(tc.column, tc.row, true));
    EXPECT_EQ(Click(View(kPcSide), tc.column, tc.row, true).id, tc.pc);
    EXPECT_EQ(Click(View(kImageSide), tc.column, tc.row, true).id, tc.image);
  }
}

// Holds a whole Command instead of an id, so the comparison covers the row number carried by the
// list commands as well.
struct PaneCase {
  int row;
  bool left;
  Command command;
};

// The scroll bar and the list of the active pane, with the thumb on row 13 (thumb 5), three rows
// drawn and the cursor on pane row 2 (screen row 9).
TEST(CommandMap, ScrollBarAndListOfTheActivePane) {
  // The arrows on rows 6 and 32 depend on the button: left moves one row, right jumps to the first
  // or last. The track from row 8 to row 30 does not: either button pages up above the thumb and
  // down below it. Rows 7 and 31 lie between arrow and track and give nothing.
  const PaneCase bar[] = {
      {6, true, {Id::kMoveUp}},      {6, false, {Id::kMoveToFirst}},  {32, true, {Id::kMoveDown}},
      {32, false, {Id::kMoveToLast}}, {5, true, {Id::kNothing}},       {7, true, {Id::kNothing}},
      {7, false, {Id::kNothing}},     {8, true, {Id::kPageUp}},        {12, false, {Id::kPageUp}},
      {13, true, {Id::kNothing}},     {13, false, {Id::kNothing}},     // the thumb
      {14, true, {Id::kPageDown}},    {30, false, {Id::kPageDown}},    {31, true, {Id::kNothing}},
      {33, true, {Id::kNothing}},
  };
  // The pane row is the screen row minus 7, so screen row 10 is pane row 3. A left click on the
  // cursor's own row has nowhere to move and gives nothing, but a right click there still enters
  // the item. With three rows drawn, screen row 11 is pane row 4 and is refused for both buttons.
  const PaneCase list[] = {
      {8, true, {Id::kMoveToRow, 1}},           {9, true, {Id::kNothing}},   // the cursor's own row
      {10, true, {Id::kMoveToRow, 3}},          {11, true, {Id::kNothing}},  // below the rows drawn
      {32, true, {Id::kNothing}},               {7, true, {Id::kNothing}},
      {8, false, {Id::kMoveToRowAndEnter, 1}}, {9, false, {Id::kMoveToRowAndEnter, 2}},
      {10, false, {Id::kMoveToRowAndEnter, 3}}, {11, false, {Id::kNothing}},
  };
  struct Side {
    uint8_t side;
    int barColumn, listFirst, listLast;
  };
  // The two panes share their rows and differ in columns, so one set of tables serves both. Trying
  // the first and last list column checks that the full width of a row reacts.
  for (const Side& side : {Side{kPcSide, 34, 2, 32}, Side{kImageSide, 79, 53, 77}}) {
    const MapView v = View(side.side, 5, 3, 2);
    for (const PaneCase& tc : bar) {
      SCOPED_TRACE("side " + std::to_string(side.side) + " bar " + Where(side.barColumn, tc.row, tc.left));
      EXPECT_EQ(Click(v, side.barColumn, tc.row, tc.left), tc.command);
    }
    for (const PaneCase& tc : list) {
      for (int column : {side.listFirst, side.listLast}) {
        SCOPED_TRACE("side " + std::to_string(side.side) + " list " + Where(column, tc.row, tc.left));
        EXPECT_EQ(Click(v, column, tc.row, tc.left), tc.command);
      }
    }
    // Columns beside the list and the bar do nothing.
    for (int column : {side.listFirst - 1, side.listLast + 1, side.barColumn + 1})
      EXPECT_EQ(Click(v, column, 10, true).id, Id::kNothing) << column;
  }
}

// The thumb stands on screen row 8 plus its value, so 0 is row 8 and 22 is row 30, the two ends of
// the track. A click on the thumb gives nothing, and at an end there is no track left on one side,
// so only the other paging direction remains.
TEST(CommandMap, TheThumbAtEitherEndLeavesNoTrackBeyondIt) {
  EXPECT_EQ(Click(View(kPcSide, 0), 34, 8, true).id, Id::kNothing);
  EXPECT_EQ(Click(View(kPcSide, 0), 34, 9, false).id, Id::kPageDown);
  EXPECT_EQ(Click(View(kPcSide, 22), 34, 30, true).id, Id::kNothing);  // thumb on row 30
  EXPECT_EQ(Click(View(kPcSide, 22), 34, 29, true).id, Id::kPageUp);
}

// The strict comparisons of the map, at driver units that are not on a cell's corner: what lies
// between cells belongs to no region beyond the last cell's own position.
TEST(CommandMap, RegionsFollowTheDriverComparisonsExactly) {
  const MapView v = View(kPcSide);
  const MousePoint none{0, 0};
  // The bounds are exclusive: 303 misses and 304, the corner of column 39, hits. At the right end
  // 376 is the corner of column 48 and 377 already misses, although it is still inside that cell.
  EXPECT_EQ(CommandForClick(v, {303, 40}, none).id, Id::kNothing);  // 303 < x < 377, y = 40
  EXPECT_EQ(CommandForClick(v, {304, 40}, none).id, Id::kSelectAll);
  EXPECT_EQ(CommandForClick(v, {376, 40}, none).id, Id::kSelectAll);
  EXPECT_EQ(CommandForClick(v, {377, 40}, none).id, Id::kNothing);
  // A region one row high needs the exact y. Row 6 is y = 40, so 41 misses even though x is well
  // inside the button.
  EXPECT_EQ(CommandForClick(v, {310, 41}, none).id, Id::kNothing);
  // Here x = 300 lies between the corners of columns 38 (296) and 39 (304) and still hits, because
  // only the outer bounds are compared. The two text rows are y = 144 and y = 152, and 153 is past
  // the last one.
  EXPECT_EQ(CommandForClick(v, {300, 144}, none).id, Id::kCreateSingle);  // 287 < x < 345, 143 < y < 153
  EXPECT_EQ(CommandForClick(v, {300, 152}, none).id, Id::kCreateSingle);
  EXPECT_EQ(CommandForClick(v, {300, 153}, none).id, Id::kNothing);
  // Point {272, 256} is the corner of column 35, row 33, the last cell of the left pane. One unit
  // further right falls in the gap between the panes.
  EXPECT_EQ(CommandForClick(View(kImageSide), {272, 256}, none).id, Id::kActivatePcSide);  // x < 273, 31 < y < 257
  EXPECT_EQ(CommandForClick(View(kImageSide), {273, 256}, none).id, Id::kNothing);
  // Point {632, 32} is the corner of column 80, row 5. The left bound 407 is itself excluded, so
  // the pane begins at 408, the corner of column 52.
  EXPECT_EQ(CommandForClick(v, {632, 32}, none).id, Id::kActivateImageSide);  // 407 < x < 633
  EXPECT_EQ(CommandForClick(v, {407, 32}, none).id, Id::kNothing);
}

// The list takes the wheel on rows 8 to 32, but the bar already does from row 6, since its arrows
// count too. Over the other pane a step gives nothing: it neither scrolls that pane nor moves the
// focus there, as a click would.
TEST(CommandMap, AWheelStepOverTheActiveListOrBarScrollsAndElsewhereDoesNothing) {
  struct Case {
    uint8_t side;
    int column, row;
    bool scrolls;
  };
  const Case cases[] = {
      {kPcSide, 2, 8, true},      {kPcSide, 32, 32, true},    {kPcSide, 34, 6, true},
      {kPcSide, 34, 32, true},    {kPcSide, 34, 19, true},    {kPcSide, 1, 10, false},
      {kPcSide, 33, 10, false},   {kPcSide, 35, 10, false},   {kPcSide, 2, 7, false},
      {kPcSide, 2, 33, false},    {kPcSide, 34, 5, false},    {kPcSide, 34, 33, false},
      {kPcSide, 40, 10, false},   {kPcSide, 60, 10, false},   {kPcSide, 10, 49, false},
      {kImageSide, 53, 8, true},  {kImageSide, 77, 32, true}, {kImageSide, 79, 6, true},
      {kImageSide, 79, 32, true}, {kImageSide, 52, 10, false}, {kImageSide, 78, 10, false},
      {kImageSide, 80, 10, false}, {kImageSide, 79, 5, false}, {kImageSide, 10, 10, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.side) + " " + Where(tc.column, tc.row, true));
    // The sign of the step gives the direction: -1 is up and +1 is down. Both are tried on every
    // cell, so a region cannot accept one direction and drop the other.
    EXPECT_EQ(CommandForWheel(View(tc.side), Cell(tc.column, tc.row), -1).id, tc.scrolls ? Id::kWheelUp : Id::kNothing);
    EXPECT_EQ(CommandForWheel(View(tc.side), Cell(tc.column, tc.row), +1).id, tc.scrolls ? Id::kWheelDown : Id::kNothing);
  }
}

// The extended flag is part of the key's identity, because scan codes overlap with characters.
// Code 72 is the Up arrow when extended and the letter H when not, and 83 is Delete or the letter
// S.
struct KeyCase {
  uint8_t key;
  bool extended;
  Id pc, image;
};

TEST(CommandMap, KeyTables) {
  // The letters for the create and extract commands follow the same side rule as their buttons: s,
  // e and d give nothing with the image side active, x gives nothing with the PC side active.
  // Upper and lower case are mixed in the table because both must give the same command.
  const KeyCase cases[] = {
      {72, true, Id::kMoveUp, Id::kMoveUp},
      {80, true, Id::kMoveDown, Id::kMoveDown},
      {73, true, Id::kPageUp, Id::kPageUp},
      {81, true, Id::kPageDown, Id::kPageDown},
      {71, true, Id::kMoveToFirst, Id::kMoveToFirst},
      {79, true, Id::kMoveToLast, Id::kMoveToLast},
      {75, true, Id::kActivatePcSide, Id::kActivatePcSide},        // Left arrow: the left pane
      {77, true, Id::kActivateImageSide, Id::kActivateImageSide},  // Right arrow: the right pane
      {59, true, Id::kRedraw, Id::kRedraw},                        // F1
      {82, true, Id::kRedraw, Id::kRedraw},                        // Insert
      {83, true, Id::kRedraw, Id::kRedraw},                        // Delete
      {' ', false, Id::kToggleAndMoveOn, Id::kToggleAndMoveOn},
      {13, false, Id::kEnterItem, Id::kEnterItem},
      {'a', false, Id::kSelectAll, Id::kSelectAll},
      {'A', false, Id::kSelectAll, Id::kSelectAll},
      {'c', false, Id::kClearAll, Id::kClearAll},
      {'f', false, Id::kEditImageName, Id::kEditImageName},
      {'s', false, Id::kCreateSingle, Id::kNothing},
      {'E', false, Id::kCreateEnhanced, Id::kNothing},
      {'d', false, Id::kCreateDouble, Id::kNothing},
      {'x', false, Id::kNothing, Id::kExtractFiles},
      {'X', false, Id::kNothing, Id::kExtractFiles},
      {'h', false, Id::kShowHelp, Id::kShowHelp},
      {'r', false, Id::kRescan, Id::kRescan},
      {'q', false, Id::kQuit, Id::kQuit},
      {'Q', false, Id::kQuit, Id::kQuit},
      {'z', false, Id::kNothing, Id::kNothing},
      {'1', false, Id::kNothing, Id::kNothing},
      {3, false, Id::kNothing, Id::kNothing},  // Ctrl+C / Ctrl+Break
      {27, false, Id::kNothing, Id::kNothing},
      {0xE1, false, Id::kNothing, Id::kNothing},  // a code page 437 letter is not upper-cased into a command
  };
  for (const KeyCase& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.key) + (tc.extended ? " extended" : ""));
    // The key goes in with its extended flag first. Running each entry under both sides also shows
    // that the arrows choose a pane by name and do not toggle: Left gives kActivatePcSide even
    // when that side is already active.
    EXPECT_EQ(CommandForKey(View(kPcSide), tc.extended, tc.key).id, tc.pc);
    EXPECT_EQ(CommandForKey(View(kImageSide), tc.extended, tc.key).id, tc.image);
  }
}

}  // namespace
}  // namespace orbis
