// The text console on the in-memory screen: windows, wrapping, scrolling, controls, fields, keys.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless_backend.h"

namespace orbis {
namespace {

// Drives the Console against an in-memory backend with 50 rows, scripted keys and a virtual clock,
// then reads back the cells, the cursor and the clock. Calls such as PlaceCursor and SetWindow
// count columns and rows from 1, and so does Row, whereas Screen().At counts from 0. Row ignores
// the current window and reads the whole screen. The backend is declared before the console built
// on it, so it is made first and destroyed last, and a failed text mode in SetUp keeps the test
// body from running.
struct ConsoleFixture : ::testing::Test {
  HeadlessBackend backend{50};
  Console con{backend};
  void SetUp() override { ASSERT_TRUE(con.SetTextMode(kProgramTextMode)); }
  std::string Row(int row, int from = 1, int to = 80) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(con.Screen().At(c - 1, row - 1).ch);
    return s;
  }
};

TEST_F(ConsoleFixture, ProgramModeGivesWholeScreenWindow) {
  EXPECT_EQ(con.ScreenLastColumn(), 79);
  EXPECT_EQ(con.ScreenLastRow(), 49);
  // A second screen of 43 rows shows that the last row comes from the backend and is not fixed at
  // 49.
  HeadlessBackend small{43};
  Console con43{small};
  ASSERT_TRUE(con43.SetTextMode(kProgramTextMode));
  EXPECT_EQ(con43.ScreenLastRow(), 42);
}

TEST_F(ConsoleFixture, EightiethCharacterWrapsWithoutScrollingExceptOnLastRow) {
  con.PlaceCursor(1, 1);
  con.WriteText(std::string(80, 'x'));
  EXPECT_EQ(con.CursorColumn(), 1);
  EXPECT_EQ(con.CursorRow(), 2);
  EXPECT_EQ(Row(1), std::string(80, 'x'));
  // On the last row the 80th character scrolls the window up one row.
  con.PlaceCursor(1, 50);
  // With 79 characters the cursor still stands on the last cell, so nothing may scroll yet; the
  // next character fills the row and moves everything up.
  con.WriteText(std::string(79, 'y'));
  EXPECT_EQ(Row(1), std::string(80, 'x'));
  con.WriteChar('z');
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(49), std::string(79, 'y') + "z");
  EXPECT_EQ(con.CursorRow(), 50);
  EXPECT_EQ(con.CursorColumn(), 1);
}

TEST_F(ConsoleFixture, WindowIsRelativeAndScrollsOnlyInside) {
  // Set before anything is written, because the row that scrolls in is filled with the current
  // attribute.
  con.TextAttribute = 0x20;
  con.SetWindow(9, 7, 12, 8);  // 4 x 2
  EXPECT_EQ(con.CursorColumn(), 1);
  con.WriteText("abcdefgh");  // fills both rows; the 8th character scrolls
  EXPECT_EQ(Row(7, 9, 12), "efgh");
  EXPECT_EQ(Row(8, 9, 12), "    ");
  EXPECT_EQ(Row(7, 8, 8), " ");   // outside the window: untouched
  EXPECT_EQ(Row(7, 13, 13), " ");
  EXPECT_EQ(con.Screen().At(8, 7).attr, 0x20);  // scrolled-in row takes the attribute
  // The window is 4 columns wide, so column 5 lies outside it although it exists on the screen.
  con.PlaceCursor(5, 1);  // outside: ignored
  EXPECT_EQ(con.CursorColumn(), 1);
  EXPECT_EQ(con.CursorRow(), 2);
  con.SetWindow(20, 10, 10, 12);  // inverted: ignored
  EXPECT_EQ(con.CursorColumn(), 1);
  con.SetWindow(1, 1, 81, 50);  // off-screen: ignored
  // Still the right edge of the first window, 12 - 1, so neither of the two bad windows took
  // effect.
  EXPECT_EQ(con.ScreenLastColumn(), 11);  // 0-based screen index of the right column
}

TEST_F(ConsoleFixture, ControlBytesAndGlyphs) {
  con.PlaceCursor(5, 3);
  con.WriteChar('a');
  con.WriteChar(8);   // back one column
  con.WriteChar('b');  // overwrites a
  // The cursor stood in column 6 after the b, and a line feed must leave it there; only byte 13
  // returns it to column 1.
  con.WriteChar(10);  // next row, same column
  EXPECT_EQ(con.CursorColumn(), 6);
  EXPECT_EQ(con.CursorRow(), 4);
  con.WriteChar(13);  // column 1
  EXPECT_EQ(con.CursorColumn(), 1);
  con.WriteChar(7);   // beep, no cell
  EXPECT_EQ(backend.Beeps(), 1);
  EXPECT_EQ(con.CursorColumn(), 1);
  // These bytes have no control meaning here: each is drawn as a glyph and moves the cursor on by
  // one cell, filling columns 1 to 5 of row 4.
  con.WriteChar(0);  con.WriteChar(0x1E); con.WriteChar(9); con.WriteChar(27); con.WriteChar(0xFE);
  EXPECT_EQ(Row(3, 5, 5), "b");
  EXPECT_EQ(con.Screen().At(0, 3).ch, 0);
  EXPECT_EQ(con.Screen().At(1, 3).ch, 0x1E);
  EXPECT_EQ(con.Screen().At(2, 3).ch, 9);
  EXPECT_EQ(con.Screen().At(3, 3).ch, 27);
  EXPECT_EQ(con.Screen().At(4, 3).ch, 0xFE);
  con.PlaceCursor(1, 1);
  con.WriteChar(8);  // at column 1: stays
  EXPECT_EQ(con.CursorColumn(), 1);
}

TEST_F(ConsoleFixture, FieldWidthsGiveLeadingBlanks) {
  struct Case { long long n; int width; const char* shown; } cases[] = {
      {7, 2, " 7"}, {1234, 2, "1234"}, {0, 0, "0"}, {-5, 4, "  -5"}, {184336, 6, "184336"},
      {4294967295LL, 0, "4294967295"}};
  for (const Case& c : cases) {
    con.PlaceCursor(1, 10);
    // The dots show where the output ends: the cell after the number must still hold one, so
    // neither missing nor extra blanks go unnoticed. A width is a minimum, which is why 1234 in
    // width 2 is not cut.
    con.WriteText(std::string(20, '.'));
    con.PlaceCursor(1, 10);
    con.WriteNumber(c.n, c.width);
    std::string expected = std::string(c.shown);
    EXPECT_EQ(Row(10, 1, static_cast<int>(expected.size()) + 1), expected + ".") << c.n;
  }
  con.PlaceCursor(1, 11);
  con.WriteText("AB", 5);
  EXPECT_EQ(Row(11, 1, 6), "   AB ");
}

TEST_F(ConsoleFixture, ClearWindowFillsInAttributeAndHomesCursor) {
  con.TextAttribute = 0x72;
  con.SetWindow(3, 3, 5, 4);
  con.ClearWindow();
  // The window covers columns 3 to 5 and rows 3 to 4, so its corners are (2, 2) and (4, 3) here.
  // Column 5 is the first one outside and keeps its old attribute.
  EXPECT_EQ(con.Screen().At(2, 2), (Cell{' ', 0x72}));
  EXPECT_EQ(con.Screen().At(4, 3), (Cell{' ', 0x72}));
  EXPECT_EQ(con.Screen().At(5, 3).attr, 0x07);
  EXPECT_EQ(con.CursorColumn(), 1);
  EXPECT_EQ(con.CursorRow(), 1);
}

TEST_F(ConsoleFixture, ExtendedKeysArriveAsZeroThenScanCode) {
  backend.ExtendedKey(72);
  backend.Key('q');
  EXPECT_TRUE(con.KeyWaiting());
  EXPECT_EQ(con.ReadKeyChar(), 0);
  EXPECT_TRUE(con.KeyWaiting());  // the scan code counts as a waiting key
  EXPECT_EQ(con.ReadKeyChar(), 72);
  EXPECT_EQ(con.ReadKeyChar(), 'q');
  EXPECT_FALSE(con.KeyWaiting());
  EXPECT_EQ(Console::UpperCase('q'), 'Q');
  // The character right after 'z' checks the upper end of the letter range.
  EXPECT_EQ(Console::UpperCase('{'), '{');
  EXPECT_EQ(Console::UpperCase(0xE1), 0xE1);
}

TEST_F(ConsoleFixture, WaitsUseTheVirtualClockAndKeepKeys) {
  // The key arrives at 250 ms: not yet there after the wait of 100, but there after the further
  // 200. Waiting must not consume it.
  backend.Key('x', 250);
  uint64_t start = backend.NowMs();
  con.WaitMilliseconds(100);
  EXPECT_EQ(backend.NowMs() - start, 100u);
  EXPECT_FALSE(con.KeyWaiting());
  con.WaitMilliseconds(200);
  EXPECT_EQ(backend.NowMs() - start, 300u);
  EXPECT_TRUE(con.KeyWaiting());
  // Input has ended: timed waits still last their time, and blocking waits give up.
  EXPECT_EQ(con.ReadKeyChar(), 'x');
  EXPECT_FALSE(con.WaitForInput());
  con.WaitMilliseconds(3000);
  EXPECT_EQ(backend.NowMs() - start, 3300u);
}

TEST_F(ConsoleFixture, HardwareCursorShapeHidesWithBitFive) {
  // 0x3E is 0x1E with bit five, 0x20, added; the rest of the shape is the same in both calls.
  con.SetCursorShape(0x3E, 0x1F);
  EXPECT_FALSE(con.HardwareCursorVisible());
  con.SetCursorShape(0x1E, 0x1F);
  EXPECT_TRUE(con.HardwareCursorVisible());
  con.PlaceCursor(7, 9);
  // The backend is asked for its cursor only after Present, which hands it the current position.
  con.Present();
  EXPECT_TRUE(backend.LastCursor().visible);
  EXPECT_EQ(backend.LastCursor().column0, 6);
  EXPECT_EQ(backend.LastCursor().row0, 8);
}

}  // namespace
}  // namespace orbis
