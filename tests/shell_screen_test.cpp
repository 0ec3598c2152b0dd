// The main screen as start-up leaves it, cell for cell in 43 and 50 rows, and the drawing
// operations of the layout and the buttons on their own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "program_harness.h"
#include "screen/button_panel.h"
#include "screen/screen_layout.h"
#include "screen/status_line.h"

namespace orbis {
namespace {

using testing::ProgramHarness;

// Pictures of the start-up screen. Characters: line graphics by stand-ins (see kGlyph); '*' marks
// cells that the directory scan and the pane display draw. Attributes: one letter per colour.
const char* const kChars43[] = {
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "********************************************************************************",
    "[===============================~=]  `----------'  [=========================~=]",
    "|No   FILENAME    SIZE  /128/256|^|  ;SELECT ALL;  |No   FILENAME   SECT BGIN|^|",
    ">===============================+=<  @----------$  >=========================+=<",
    "|*******************************|*|  `----------'  |                         |#|",
    "|*******************************|*|  ;CLEAR  ALL;  |                         |#|",
    "|*******************************|*|  @----------$  |                         |#|",
    "|*******************************|*|                |                         |#|",
    "|*******************************|*|                |                         |#|",
    "|*******************************|*|       `-------'|                         |#|",
    "|*******************************|*|       ;EXTRACT;|                         |#|",
    "|*******************************|*|       @-------$|                         |#|",
    "|*******************************|*|                |                         |#|",
    "|*******************************|*|                |                         |#|",
    "|*******************************|*|`--------'      |                         |#|",
    "|*******************************|*|; CREATE ;      |                         |#|",
    "|*******************************|*|; SINGLE ;      |                         |#|",
    "|*******************************|*|@--------$      |                         |#|",
    "|*******************************|*|`--------'      |                         |#|",
    "|*******************************|*|; CREATE ;      |                         |#|",
    "|*******************************|*|;ENHANCED;      |                         |#|",
    "|*******************************|*|@--------$      |                         |#|",
    "|*******************************|*|`--------'      |                         |#|",
    "|*******************************|*|; CREATE ;      |                         |#|",
    "|*******************************|*|; DOUBLE ;      |                         |#|",
    "|*******************************|*|@--------$      |                         |#|",
    "|*******************************|*|`------------'  |                         |#|",
    "|*******************************>=<;  FILENAME  ;  |                         >=<",
    "|*******************************|%|;IMAGE   .ATR;  |                         |%|",
    "{===============================_=}@------------$  {=========================_=}",
    "                                                                                ",
    "        TOTAL FILES: *************     `------'          FILES LISTED:          ",
    "        TOTAL BYTES: *************     ; HELP ;          SECTORS USED:          ",
    "                     *************     @------$          FREE SECTORS:          ",
    "     FILES SELECTED: *************     `------'                                 ",
    "     SECTORS (128b): *************     ; QUIT ;        FILES SELECTED:          ",
    "     SECTORS (256b): *************     @------$        BYTES (APROX.):          ",
    "                                                                                ",
    " STATUS:                                                                :STATUS ",
    "                                                                                ",
};
// Must stay in step with kChars43 row by row and column by column, since both are read at the same
// index. A '*' here skips only the attribute of a cell; its character is skipped only if the other
// picture has a '*' there too.
const char* const kAttrs43[] = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "********************************************************************************",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwggwwwwwwwwwwwwggddddddddddddddddddddddddddddd",
    "whhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhwywggwkkkkkkkrkkwggdhhhhhhhhhhhhhhhhhhhhhhhhhdyd",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwggwwwwwwwwwwwwggddddddddddddddddddddddddddddd",
    "w*******************************w*wggwwwwwwwwwwwwggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wggwrkkkkkkkkkwggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wggwwwwwwwwwwwwggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wggggggggggggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wggggggggggggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wgggggggddddddddddgggggggggggggggggggggggggdtd",
    "w*******************************w*wgggggggddddddddddgggggggggggggggggggggggggdtd",
    "w*******************************w*wgggggggddddddddddgggggggggggggggggggggggggdtd",
    "w*******************************w*wggggggggggggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wggggggggggggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwwwwwwwwwwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwkkkkkkkkwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwkrkkkkkkwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwwwwwwwwwwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwwwwwwwwwwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwkkkkkkkkwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwrkkkkkkkwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwwwwwwwwwwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwwwwwwwwwwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwkkkkkkkkwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwkrkkkkkkwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwwwwwwwwwwggggggdgggggggggggggggggggggggggdtd",
    "w*******************************w*wwwwwwwwwwwwwwwggdgggggggggggggggggggggggggdtd",
    "w*******************************wwwwkkrkkkkkkkkkwggdgggggggggggggggggggggggggddd",
    "w*******************************wywwmmmmmmmmmmmmwggdgggggggggggggggggggggggggdyd",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwggddddddddddddddddddddddddddddd",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "ggggggggkkkkkkkkkkkkg*************gggggwwwwwwwwggggggggggkkkkkkkkkkkkkgggggggggg",
    "ggggggggkkkkkkkkkkkkg*************gggggwkrkkkkwggggggggggkkkkkkkkkkkkkgggggggggg",
    "ggggggggggggggggggggg*************gggggwwwwwwwwggggggggggkkkkkkkkkkkkkgggggggggg",
    "gggggkkkkkkkkkkkkkkkg*************gggggwwwwwwwwggggggggggggggggggggggggggggggggg",
    "gggggkkkkkkkkkkkkkkkg*************gggggwkrkkkkwggggggggkkkkkkkkkkkkkkkgggggggggg",
    "gggggkkkkkkkkkkkkkkkg*************gggggwwwwwwwwggggggggkkkkkkkkkkkkkkkgggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
};
// The 50-row screen is the 43-row one with seven more empty rows above the status line.
std::vector<std::string> Taller(const char* const* rows43) {
  // Rows 1 to 41 are taken over, and row 41, index 40, is the blank one that is repeated. Then
  // come the status line and the last row: 41 + 7 + 2 = 50. If a row is added to or removed from
  // the pictures, these indexes have to move with it.
  std::vector<std::string> rows(rows43, rows43 + 41);
  for (int i = 0; i < 7; ++i) rows.push_back(rows43[40]);
  rows.push_back(rows43[41]);
  rows.push_back(rows43[42]);
  return rows;
}

// Copies the row pointers into strings, so the 43-row case has the same type as the one Taller
// builds. The count must not exceed the number of rows in the array.
std::vector<std::string> Picture(const char* const* rows, int count) { return {rows, rows + count}; }

const std::map<char, uint8_t> kGlyph = {
    {'=', 0xCD}, {'|', 0xBA}, {'[', 0xC9}, {']', 0xBB}, {'{', 0xC8}, {'}', 0xBC}, {'>', 0xCC},
    {'<', 0xB9}, {'~', 0xCB}, {'_', 0xCA}, {'+', 0xCE}, {'#', 0xB2}, {'^', 0x1E}, {'%', 0x1F},
    {'-', 0xC4}, {';', 0xB3}, {'`', 0xDA}, {'\'', 0xBF}, {'@', 0xC0}, {'$', 0xD9},
};
// Each value is a text mode attribute byte with the background in the high half and the foreground
// in the low half. Thus 0x72 is green on light grey and 0x74 is red on the same grey.
const std::map<char, uint8_t> kColour = {
    {'g', 0x72}, {'W', 0x4F}, {'k', 0x70}, {'d', 0x78}, {'w', 0x7F}, {'t', 0x76},
    {'y', 0x4E}, {'h', 0x2E}, {'r', 0x74}, {'m', 0x5B}, {'s', 0x4A},
};

uint8_t GlyphOf(char c) {
  auto it = kGlyph.find(c);
  return it == kGlyph.end() ? static_cast<uint8_t>(c) : it->second;
}

// Compares the screen with the pictures; returns the differing cells, described.
std::string Differences(const ProgramHarness& h, const std::vector<std::string>& chars,
                        const std::vector<std::string>& attrs, int rows) {
  std::string out;
  // Screen coordinates start at 1 and picture indexes at 0, hence the - 1 on both. The coordinates
  // in the report are the screen's, with the column first.
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const char pc = chars[r - 1][c - 1];
      const char pa = attrs[r - 1][c - 1];
      const Cell& cell = h.At(c, r);
      // Character and attribute are checked separately, so a cell that is wrong in both gives two
      // lines. Going through all cells instead of stopping at the first makes a shifted frame
      // visible as a pattern in the output.
      if (pc != '*' && cell.ch != GlyphOf(pc))
        out += "char (" + std::to_string(c) + "," + std::to_string(r) + ") got " + std::to_string(cell.ch) + "\n";
      // Unlike the glyph lookup this one has no fallback: at() throws for a letter that kColour
      // lacks, so a typing error in the attribute picture cannot pass as a match.
      if (pa != '*' && cell.attr != kColour.at(pa))
        out += "attr (" + std::to_string(c) + "," + std::to_string(r) + ") got " + std::to_string(cell.attr) + "\n";
    }
  }
  return out;
}

// Owns its pictures as strings because the 50-row one is assembled at run time and has no array of
// its own to point to.
struct StartupScreenCase {
  int rows;
  std::vector<std::string> chars;
  std::vector<std::string> attrs;
};

class StartupScreen : public ::testing::TestWithParam<StartupScreenCase> {};

// The whole program runs here, start-up included, and the screen is compared from inside the idle
// callback. The results are kept in locals and asserted after Run has returned.
TEST_P(StartupScreen, MatchesTheLayoutCellForCell) {
  const StartupScreenCase& tc = GetParam();
  ProgramHarness h(tc.rows);
  // Starts as a non-empty text so that a run in which the callback is never called fails the last
  // check with this message. An empty start value would let such a run pass.
  std::string diff = "never waited for input";
  bool rowsOk = false;
  h.AtIdle([&] {
    // Checked on its own because Differences looks only at the first tc.rows rows and would not
    // notice a screen that has more of them.
    rowsOk = h.Con().Screen().rows == tc.rows;
    diff = Differences(h, tc.chars, tc.attrs, tc.rows);
  });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(rowsOk);
  EXPECT_EQ(diff, "");
}

// The name generator gives the cases the names 43Rows and 50Rows. googletest requires such names
// to be unique and made of letters, digits and underscores, which a bare string picture could not
// offer.
INSTANTIATE_TEST_SUITE_P(Rows, StartupScreen,
                         ::testing::Values(StartupScreenCase{43, Picture(kChars43, 43), Picture(kAttrs43, 43)},
                                           StartupScreenCase{50, Taller(kChars43), Taller(kAttrs43)}),
                         [](const auto& info) { return std::to_string(info.param.rows) + "Rows"; });

// A program in the program's text mode, without the start-up.
struct LayoutFixture : ::testing::Test {
  ProgramHarness h{50};
  // A fatal failure in SetUp keeps the test body from running, so no test draws on a screen whose
  // mode was not set.
  void SetUp() override { ASSERT_TRUE(h.Con().SetTextMode(kProgramTextMode)); }
  // Copies the cells row by row into a vector, so the result stays as it was while later drawing
  // changes the screen. Two snapshots can then be compared with a plain equality of vectors.
  std::vector<Cell> Snapshot() {
    std::vector<Cell> cells;
    for (int r = 1; r <= h.Con().Screen().rows; ++r)
      for (int c = 1; c <= 80; ++c) cells.push_back(h.At(c, r));
    return cells;
  }
};

// Drawing the buttons must depend on their state alone and not on what is already on the screen,
// so that it can be repeated at any time. One button is made busy first so that the comparison
// also covers a state other than the start-up one.
TEST_F(LayoutFixture, DrawButtonsTwiceGivesTheSameScreen) {
  DrawTitleScreen(h.program);
  DrawPaneFrames(h.program, 1, 0);
  h.program.buttons.ButtonStates[kCreateSingleButton] = kButtonBusy;
  DrawButtons(h.program);
  const std::vector<Cell> once = Snapshot();
  DrawButtons(h.program);
  EXPECT_EQ(Snapshot(), once);
}

TEST_F(LayoutFixture, ButtonColoursFollowTheirState) {
  struct Case {
    uint8_t state, frame, caption, hotKey;
  };
  // A disabled button is a single colour throughout, and its hot key is not marked. Between ready
  // and busy only the frame changes, from 0x7F to 0x74; the caption and the red hot key stay the
  // same.
  const Case cases[] = {{kButtonDisabled, 0x78, 0x78, 0x78}, {kButtonReady, 0x7F, 0x70, 0x74}, {kButtonBusy, 0x74, 0x70, 0x74}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(static_cast<int>(tc.state));
    h.program.buttons.ButtonStates[kCreateEnhancedButton] = tc.state;  // frame 36..45, rows 22..25
    DrawButtons(h.program);
    // Opposite corners of the frame are sampled, so a colour change that stops partway round is
    // noticed.
    EXPECT_EQ(h.At(36, 22).attr, tc.frame);
    EXPECT_EQ(h.At(45, 25).attr, tc.frame);
    EXPECT_EQ(h.At(36, 23).ch, 0xB3);
    EXPECT_EQ(h.At(36, 23).attr, tc.frame);
    // Text takes the row first and then the columns, while At takes the column first. This reads
    // row 24, columns 37 to 44, exactly the eight letters of the caption, with the hot key at
    // column 37.
    EXPECT_EQ(h.Text(24, 37, 44), "ENHANCED");
    EXPECT_EQ(h.At(38, 24).attr, tc.caption);
    EXPECT_EQ(h.At(37, 24).ch, 'E');
    EXPECT_EQ(h.At(37, 24).attr, tc.hotKey);
  }
}

TEST_F(LayoutFixture, ImageNameFillsTheFilenameField) {
  // The name is exactly 12 characters, eight for the padded name, the dot and three for the
  // extension, which fills columns 37 to 48. A longer one would run into the frame at column 49.
  h.program.buttons.ImageFileName = "GAMES   .ATR";
  DrawButtons(h.program);
  EXPECT_EQ(h.Text(32, 37, 48), "GAMES   .ATR");
  for (int c = 37; c <= 48; ++c) EXPECT_EQ(h.At(c, 32).attr, 0x5B);
  // The frame around it is intact.
  EXPECT_EQ(h.At(36, 32).ch, 0xB3);
  EXPECT_EQ(h.At(49, 32).ch, 0xB3);
}

TEST_F(LayoutFixture, FrameHighlightFollowsTheFlags) {
  struct Case {
    uint8_t left, right, leftColour, rightColour;
  };
  // The two flags are independent: neither pane needs to be highlighted, as the third case shows.
  // The same screen is redrawn for each case, so every call must also remove the highlight left by
  // the one before.
  for (const Case& tc : {Case{1, 0, 0x7F, 0x78}, Case{0, 1, 0x78, 0x7F}, Case{0, 0, 0x78, 0x78}}) {
    DrawPaneFrames(h.program, tc.left, tc.right);
    // Columns 1, 33 and 35 are the three vertical lines of the left frame and 52, 78 and 80 those
    // of the right one. The checks that follow add a horizontal line of each, the bottom edge on
    // the left and the line under the headings on the right.
    for (int col : {1, 33, 35}) EXPECT_EQ(h.At(col, 20).attr, tc.leftColour);
    for (int col : {52, 78, 80}) EXPECT_EQ(h.At(col, 20).attr, tc.rightColour);
    EXPECT_EQ(h.At(10, 33).attr, tc.leftColour);
    EXPECT_EQ(h.At(60, 7).attr, tc.rightColour);
    // Tracks, arrows and headings do not follow the focus.
    EXPECT_EQ(h.At(34, 8).attr, 0x76);
    EXPECT_EQ(h.At(79, 30).attr, 0x76);
    EXPECT_EQ(h.At(34, 6).attr, 0x4E);
    EXPECT_EQ(h.At(79, 32).attr, 0x4E);
    EXPECT_EQ(h.At(2, 6).attr, 0x2E);
    EXPECT_EQ(h.At(77, 6).attr, 0x2E);
  }
}

// Redrawing the frames, for example to move the highlight, leaves the 25 list rows alone but
// repaints the scroll bar track. Whoever redraws the frames of a filled pane has to draw the thumb
// again afterwards.
TEST_F(LayoutFixture, FramesOverAFilledPaneKeepTheRowsAndEraseTheThumb) {
  DrawTitleScreen(h.program);
  DrawPaneFrames(h.program, 1, 0);
  // The rows get an attribute that no frame uses, so an overwritten cell would show by its colour
  // even if the character happened to match.
  h.Con().TextAttribute = 0x0A;
  for (int r = 8; r <= 32; ++r) {
    h.Con().PlaceCursor(2, r);
    // 31 characters from column 2 fill the list exactly up to column 32, next to the frame line in
    // column 33. A redraw that strays by one column would therefore damage the text.
    h.Con().WriteText(std::string(31, 'x'));
  }
  h.Con().TextAttribute = 0x4E;
  // Puts a different glyph and colour on the track at row 12, well inside it. After the redraw
  // this cell must be back to 0xB2 in 0x76 like the rest of the track.
  h.Con().PlaceCursor(34, 12);
  h.Con().WriteChar(0xFE);
  DrawPaneFrames(h.program, 0, 1);
  for (int r = 8; r <= 32; ++r) EXPECT_EQ(h.Text(r, 2, 32), std::string(31, 'x')) << r;
  EXPECT_EQ(h.At(2, 8).attr, 0x0A);
  EXPECT_EQ(h.At(34, 12).ch, 0xB2);
  EXPECT_EQ(h.At(34, 12).attr, 0x76);
  // The track ends on row 30; rows 31 and 32 of the bar column are the junction and the arrow.
  EXPECT_EQ(h.At(34, 31).ch, 0xCD);
  EXPECT_EQ(h.At(34, 32).ch, 0x1F);
}

TEST_F(LayoutFixture, TitleBarIsExactlyTwoRows) {
  h.Con().TextAttribute = 0x4F;
  h.Con().PlaceCursor(1, 1);
  // Sixteen runs of ten blanks are 160 cells, exactly two rows of 80. The checks that follow pin
  // how the console wraps: after the last cell of row 2 the cursor already stands at column 1 of
  // row 3.
  for (int run = 0; run < 16; ++run) h.Con().WriteText("          ");
  EXPECT_EQ(h.Con().CursorColumn(), 1);
  EXPECT_EQ(h.Con().CursorRow(), 3);
  DrawTitleScreen(h.program);
  for (int c = 1; c <= 80; ++c) {
    // Rows 2 and 3 are the two sides of the boundary: the last row of the title bar and the first
    // one of the background. Checking every column catches a bar that is a few cells too short or
    // too long.
    EXPECT_EQ(h.At(c, 2).attr, 0x4F);
    EXPECT_EQ(h.At(c, 3).attr, 0x72);
  }
  EXPECT_EQ(h.At(1, 50).attr, 0x72);  // nothing scrolled: the last row is background
}

TEST_F(LayoutFixture, RunsDrawInclusiveAndNothingWhenReversed) {
  h.Con().TextAttribute = 0x1F;
  // The arguments are first column, last column and then the row. Both ends are drawn, so 5 to 7
  // gives three characters, and the blanks read at columns 4 and 8 show that it stops there.
  DrawHorizontalRun(h.program, 5, 7, 10, '*');
  EXPECT_EQ(h.Text(10, 4, 8), " *** ");
  // A last column below the first means an empty run. The whole row is read back, because a loop
  // that failed to stop could write anywhere on it.
  DrawHorizontalRun(h.program, 9, 8, 11, '*');
  EXPECT_EQ(h.Text(11), std::string(80, ' '));
  // The vertical run takes first row, last row and then the column. It uses the current
  // TextAttribute, here 0x1F, and does not choose a colour itself.
  DrawVerticalRun(h.program, 20, 21, 3, '+');
  EXPECT_EQ(h.At(3, 19).ch, ' ');
  EXPECT_EQ(h.At(3, 20).ch, '+');
  EXPECT_EQ(h.At(3, 21).ch, '+');
  EXPECT_EQ(h.At(3, 21).attr, 0x1F);
  EXPECT_EQ(h.At(3, 22).ch, ' ');
  DrawVerticalRun(h.program, 30, 29, 3, '+');
  EXPECT_EQ(h.At(3, 29).ch, ' ');
  EXPECT_EQ(h.At(3, 30).ch, ' ');
}

}  // namespace
}  // namespace orbis
