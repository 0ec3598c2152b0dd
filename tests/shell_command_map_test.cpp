// The command map on its own: every mouse region with its comparisons and button rules, the
// key tables, and the side checks. Commands that the program does not have yet show up as the
// pending binding they reached.
#include <gtest/gtest.h>

#include <string>

#include "program_harness.h"
#include "shell/command_map.h"

namespace orbis {
namespace {

using testing::ProgramHarness;

enum Outcome : int { kNothing = -1, kQuit = -2, kHandled = -3 };

struct MapFixture : ::testing::Test {
  ProgramHarness h{50};
  ShellState& s = h.program.shell;
  void SetUp() override { h.Con().BreakCheck = false; }  // as start-up leaves it

  void Reset(uint8_t side) {
    s.ActiveSide = side;
    s.CommandHandled = true;
    s.QuitRequested = false;
    s.LastPendingCommand = kNoPendingCommand;
    s.PendingCommandCount = 0;
  }
  // Outcome of a dispatch: the pending command reached, or kQuit / kNothing / kHandled.
  int Result() const {
    if (s.QuitRequested) return s.CommandHandled ? kQuit : -100;
    if (s.LastPendingCommand != kNoPendingCommand) return s.CommandHandled ? -101 : s.LastPendingCommand;
    return s.CommandHandled ? kHandled : kNothing;
  }
  int Click(uint8_t side, int column, int row, bool left) {
    Reset(side);
    const uint16_t x = static_cast<uint16_t>((column - 1) * 8), y = static_cast<uint16_t>((row - 1) * 8);
    s.LeftClickX = left ? x : 0;
    s.LeftClickY = left ? y : 0;
    s.RightClickX = left ? 0 : x;
    s.RightClickY = left ? 0 : y;
    DispatchClick(h.program);
    return Result();
  }
  int Key(uint8_t side, uint8_t key, bool extended = false) {
    Reset(side);
    if (extended) h.backend.ExtendedKey(key); else h.backend.Key(key);
    DispatchKey(h.program);
    return Result();
  }
};

struct RegionCase {
  int column, row;
  int pc, image;  // outcome with the PC side active, with the image side active
};

TEST_F(MapFixture, ButtonRegionsAreTheInnerAreasWhateverTheButton) {
  const RegionCase cases[] = {
      {39, 6, kPendingSelectAll, kPendingSelectAll},   {48, 6, kPendingSelectAll, kPendingSelectAll},
      {38, 6, kNothing, kNothing},                     {49, 6, kNothing, kNothing},
      {40, 5, kNothing, kNothing},                     {40, 7, kNothing, kNothing},
      {39, 9, kPendingClearAll, kPendingClearAll},     {48, 9, kPendingClearAll, kPendingClearAll},
      {44, 14, kNothing, kPendingExtractFiles},        {50, 14, kNothing, kPendingExtractFiles},
      {43, 14, kNothing, kNothing},                    {51, 14, kNothing, kNothing},
      {37, 19, kPendingCreateSingle, kNothing},        {44, 20, kPendingCreateSingle, kNothing},
      {36, 19, kNothing, kNothing},                    {45, 20, kNothing, kNothing},
      {40, 18, kNothing, kNothing},                    {40, 21, kNothing, kNothing},
      {37, 23, kPendingCreateEnhanced, kNothing},      {44, 24, kPendingCreateEnhanced, kNothing},
      {37, 27, kPendingCreateDouble, kNothing},        {44, 28, kPendingCreateDouble, kNothing},
      {37, 31, kPendingEditImageName, kPendingEditImageName},
      {48, 32, kPendingEditImageName, kPendingEditImageName},
      {40, 30, kNothing, kNothing},                    {40, 33, kNothing, kNothing},
      {41, 36, kPendingShowHelp, kPendingShowHelp},    {46, 36, kPendingShowHelp, kPendingShowHelp},
      {40, 36, kNothing, kNothing},                    {47, 36, kNothing, kNothing},
      {41, 39, kQuit, kQuit},                          {46, 39, kQuit, kQuit},
      {40, 39, kNothing, kNothing},                    {42, 38, kNothing, kNothing},
      {42, 40, kNothing, kNothing},                    {40, 45, kNothing, kNothing},
  };
  for (const RegionCase& tc : cases) {
    for (bool left : {true, false}) {
      SCOPED_TRACE(std::to_string(tc.column) + "," + std::to_string(tc.row) + (left ? " left" : " right"));
      EXPECT_EQ(Click(kPcSide, tc.column, tc.row, left), tc.pc);
      EXPECT_EQ(Click(kImageSide, tc.column, tc.row, left), tc.image);
    }
  }
}

TEST_F(MapFixture, AClickOnTheInactivePaneOnlyGivesItTheFocus) {
  h.program.pc.PcRowsDrawn = 25;
  h.program.image.ImageRowsDrawn = 25;
  const RegionCase cases[] = {
      // column, row, with PC side active, with image side active
      {1, 5, kNothing, kPendingActivatePcSide},         {35, 33, kNothing, kPendingActivatePcSide},
      {10, 12, kPendingMoveCursorDown, kPendingActivatePcSide},
      {34, 6, kPendingMoveCursorUp, kPendingActivatePcSide},
      {10, 4, kNothing, kNothing},                      {10, 34, kNothing, kNothing},
      {36, 12, kNothing, kNothing},
      {52, 5, kPendingActivateImageSide, kNothing},     {80, 33, kPendingActivateImageSide, kNothing},
      {60, 12, kPendingActivateImageSide, kPendingMoveCursorDown},
      {51, 12, kNothing, kNothing},                     {60, 4, kNothing, kNothing},
      {60, 34, kNothing, kNothing},
  };
  for (const RegionCase& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.column) + "," + std::to_string(tc.row));
    h.program.pc.PcCursorRow = 1;
    h.program.image.ImageCursorRow = 1;
    EXPECT_EQ(Click(kPcSide, tc.column, tc.row, true), tc.pc);
    EXPECT_EQ(Click(kImageSide, tc.column, tc.row, true), tc.image);
  }
}

struct PaneCase {
  int row;
  bool left;
  int outcome;
};

// The scroll bar and the list of the active pane, with the thumb on row 13 (thumb 5), three
// rows drawn and the cursor on pane row 2 (screen row 9).
TEST_F(MapFixture, ScrollBarAndListOfTheActivePane) {
  const PaneCase bar[] = {
      {6, true, kPendingMoveCursorUp},    {6, false, kPendingMoveToFirst},
      {32, true, kPendingMoveCursorDown}, {32, false, kPendingMoveToLast},
      {5, true, kNothing},                {7, true, kNothing},             {7, false, kNothing},
      {8, true, kPendingMovePageUp},      {12, false, kPendingMovePageUp},
      {13, true, kNothing},               {13, false, kNothing},           // the thumb
      {14, true, kPendingMovePageDown},   {30, false, kPendingMovePageDown},
      {31, true, kNothing},               {33, true, kNothing},
  };
  const PaneCase list[] = {
      {8, true, kPendingMoveCursorUp},    {9, true, kNothing},              {10, true, kPendingMoveCursorDown},
      {11, true, kNothing},               {32, true, kNothing},             {7, true, kNothing},
      {8, false, kPendingEnterItem},      {9, false, kPendingEnterItem},    {10, false, kPendingEnterItem},
      {11, false, kNothing},
  };
  struct Side {
    uint8_t side;
    int barColumn, listFirst, listLast;
  };
  for (const Side& side : {Side{kPcSide, 34, 2, 32}, Side{kImageSide, 79, 53, 77}}) {
    h.program.pc.PcThumb = 5;
    h.program.image.ImageThumb = 5;
    h.program.pc.PcRowsDrawn = 3;
    h.program.image.ImageRowsDrawn = 3;
    h.program.pc.PcCursorRow = 2;
    h.program.image.ImageCursorRow = 2;
    for (const PaneCase& tc : bar) {
      SCOPED_TRACE("side " + std::to_string(side.side) + " bar row " + std::to_string(tc.row) + (tc.left ? " left" : " right"));
      EXPECT_EQ(Click(side.side, side.barColumn, tc.row, tc.left), tc.outcome);
    }
    for (const PaneCase& tc : list) {
      for (int column : {side.listFirst, side.listLast}) {
        SCOPED_TRACE("side " + std::to_string(side.side) + " list " + std::to_string(column) + "," +
                     std::to_string(tc.row) + (tc.left ? " left" : " right"));
        EXPECT_EQ(Click(side.side, column, tc.row, tc.left), tc.outcome);
      }
    }
    // Columns beside the list and the bar do nothing.
    for (int column : {side.listFirst - 1, side.listLast + 1, side.barColumn + 1}) {
      EXPECT_EQ(Click(side.side, column, 10, true), kNothing) << column;
    }
  }
}

TEST_F(MapFixture, ThumbAtTheTopLeavesNoTrackAbove) {
  h.program.pc.PcThumb = 0;
  EXPECT_EQ(Click(kPcSide, 34, 8, true), kNothing);
  EXPECT_EQ(Click(kPcSide, 34, 9, false), kPendingMovePageDown);
  h.program.pc.PcThumb = 22;  // thumb on row 30: no track below
  EXPECT_EQ(Click(kPcSide, 34, 30, true), kNothing);
  EXPECT_EQ(Click(kPcSide, 34, 29, true), kPendingMovePageUp);
}

TEST_F(MapFixture, RightClickOnAnotherRowMovesThereBeforeEnteringIt) {
  h.program.pc.PcRowsDrawn = 5;
  h.program.pc.PcCursorRow = 1;
  Click(kPcSide, 5, 11, false);
  EXPECT_EQ(s.PendingCommandCount, 2);  // the first step of the move, then EnterItem
  EXPECT_EQ(s.LastPendingCommand, kPendingEnterItem);
  Click(kPcSide, 5, 8, false);
  EXPECT_EQ(s.PendingCommandCount, 1);  // on the cursor's row: EnterItem at once
}

struct KeyCase {
  uint8_t key;
  bool extended;
  int pc, image;
};

TEST_F(MapFixture, KeyTables) {
  const KeyCase cases[] = {
      {72, true, kPendingMoveCursorUp, kPendingMoveCursorUp},
      {80, true, kPendingMoveCursorDown, kPendingMoveCursorDown},
      {73, true, kPendingMovePageUp, kPendingMovePageUp},
      {81, true, kPendingMovePageDown, kPendingMovePageDown},
      {71, true, kPendingMoveToFirst, kPendingMoveToFirst},
      {79, true, kPendingMoveToLast, kPendingMoveToLast},
      {77, true, kPendingActivatePcSide, kPendingActivatePcSide},
      {75, true, kPendingActivateImageSide, kPendingActivateImageSide},
      {59, true, kHandled, kHandled},   // F1
      {82, true, kHandled, kHandled},   // Insert
      {83, true, kHandled, kHandled},   // Delete
      {13, false, kPendingEnterItem, kPendingEnterItem},
      {'a', false, kPendingSelectAll, kPendingSelectAll},
      {'A', false, kPendingSelectAll, kPendingSelectAll},
      {'c', false, kPendingClearAll, kPendingClearAll},
      {'f', false, kPendingEditImageName, kPendingEditImageName},
      {'s', false, kPendingCreateSingle, kNothing},
      {'E', false, kPendingCreateEnhanced, kNothing},
      {'d', false, kPendingCreateDouble, kNothing},
      {'x', false, kNothing, kPendingExtractFiles},
      {'X', false, kNothing, kPendingExtractFiles},
      {'h', false, kPendingShowHelp, kPendingShowHelp},
      {'q', false, kQuit, kQuit},
      {'Q', false, kQuit, kQuit},
      {'r', false, kHandled, kHandled},  // the scan runs and the main loop redraws
      {'z', false, kNothing, kNothing},
      {'1', false, kNothing, kNothing},
      {3, false, kNothing, kNothing},    // Ctrl+C / Ctrl+Break
      {27, false, kNothing, kNothing},
      {'t', false, kNothing, kNothing},  // 'T' would be 'T'; nothing is bound to it
  };
  for (const KeyCase& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.key) + (tc.extended ? " extended" : ""));
    EXPECT_EQ(Key(kPcSide, tc.key, tc.extended), tc.pc);
    EXPECT_EQ(Key(kImageSide, tc.key, tc.extended), tc.image);
    EXPECT_FALSE(h.Con().KeyWaiting());  // exactly one key (or 0 and its scan code) was read
  }
}

TEST_F(MapFixture, SpaceTogglesPlainFilesAndMovesOnWhileThereIsANextEntry) {
  PcEntry entries[4] = {};
  entries[0].attr = AttrDirectory;
  entries[1].attr = AttrDrive;
  entries[2].attr = 0x20 | AttrImage;
  entries[3].attr = 0x20;
  for (int i = 0; i < 3; ++i) entries[i].next = &entries[i + 1];
  struct Case {
    int entry;
    uint16_t count;
    PendingCommand last;
  };
  const Case cases[] = {
      {0, 1, kPendingMoveCursorDown},   // a directory: no toggle, still moves down
      {1, 1, kPendingMoveCursorDown},   // a drive: the same
      {2, 2, kPendingMoveCursorDown},   // an image-size file is a file: toggle, then down
      {3, 1, kPendingToggleSelection},  // the last entry: toggle, the cursor stays
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.entry);
    h.program.pc.PcCursor = &entries[tc.entry];
    Key(kPcSide, ' ');
    EXPECT_EQ(s.PendingCommandCount, tc.count);
    EXPECT_EQ(s.LastPendingCommand, tc.last);
  }
  h.program.pc.PcCursor = nullptr;
  EXPECT_EQ(Key(kPcSide, ' '), kHandled);
}

TEST_F(MapFixture, SpaceOnTheImageSideNeedsAnImageCursor) {
  AtariEntry files[2] = {};
  files[0].next = &files[1];
  h.program.image.ImageCursor = nullptr;
  EXPECT_EQ(Key(kImageSide, ' '), kHandled);
  h.program.image.ImageCursor = &files[0];
  Key(kImageSide, ' ');
  EXPECT_EQ(s.PendingCommandCount, 2);
  EXPECT_EQ(s.LastPendingCommand, kPendingMoveCursorDown);
  h.program.image.ImageCursor = &files[1];
  Key(kImageSide, ' ');
  EXPECT_EQ(s.PendingCommandCount, 1);
  EXPECT_EQ(s.LastPendingCommand, kPendingToggleSelection);
}

}  // namespace
}  // namespace orbis
