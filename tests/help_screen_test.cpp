// The help screen: both pages cell by cell, the box around them, the keys and buttons that turn
// the pages (and are consumed), and the main screen drawn again afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pane_fixture.h"
#include "screen/colours.h"
#include "shell/help_screen.h"

namespace orbis {
namespace {

using testing::PaneFixture;

// The 66 lines as the screen must show them, 64 cells each: [key names] in light green on green,
// {headings} in yellow on black, <the page number> in yellow on red, the rest black on green.
const char* const kPages[66] = {
    "                                                                ",
    " [ORBISDISK] creates images of Atari 8 bits diskettes containing  ",
    " whatever files desired, using the format of Pellingworth's     ",
    " [SIO2PC] program. It can also extract files from images.         ",
    "                                                                ",
    " At the present, this program only handles disk images of [MyDOS] ",
    " diskettes, without sub-directories.                            ",
    "                                                                ",
    " The PC directory is displayed on the left side and the right   ",
    " side shows the files in the image file currently selected.     ",
    " The maximum number of files per archive is 64 (MyDOS limit).   ",
    " Files exceeding 720*256 bytes are not shown.                   ",
    " There is a status line at the bottom of the screen.            ",
    "                                                                ",
    "                                                                ",
    "                    { USING THE KEYBOARD }                        ",
    "                                                                ",
    "     [UP ARROW] - move one position up on the directory list      ",
    "   [DOWN ARROW] - move one position down                          ",
    "      [PAGE UP] - move 10 positions up                            ",
    "    [PAGE DOWN] - move 10 positions down                          ",
    "         [HOME] - move to first position of list                  ",
    "          [END] - move to last position                           ",
    "  [RIGHT ARROW] - activate right side, if it's showing anything   ",
    "   [LEFT ARROW] - activate left side                              ",
    "        [ENTER] - select/unsel. file or change directory or drive ",
    "                                                                ",
    "  Press the hilighted letter in the buttons ([ACXSEDFHQ]) to      ",
    "  execute the commands.                                         ",
    "                                                                ",
    "  Pressing [R] redisplays the directory (useful after creating    ",
    "  new archives or extracting files).                            ",
    "                                                   < page 1 of 2 >",
    "                                                                ",
    "                     { USING THE MOUSE }                          ",
    "                                                                ",
    "  Click with the left button on:                                ",
    "    [list] - move to mouse position on list                       ",
    "       [\x1E] - move one position up on the list                     ",
    "       [\x1F] - move one position down                               ",
    "                                                                ",
    "  Click with the right button on:                               ",
    "    [list] - select/unselect file or change directory or drive    ",
    "       [\x1E] - move to first position of list                       ",
    "       [\x1F] - move to last position                                ",
    "                                                                ",
    "  Click with either button on:                                  ",
    "    [scroll bar] - page up if above of {\xFE}, page down if below      ",
    "       [buttons] - execute the commands                           ",
    "   [either side] - activate side, if inactive                     ",
    "                                                                ",
    "                     { BUTTON COMMANDS: }                         ",
    "                                                                ",
    "  [SELECT ALL] - Selects files until maximum allowed              ",
    "   [CLEAR ALL] - Clears all selections made                       ",
    "     [EXTRACT] - Extracts selected files from image               ",
    "    [CREATE SINGLE] - Creates single density image file with      ",
    "                      selected files in it. Maximum total size  ",
    "                      of files is 708 sectors of 128 bytes      ",
    "  [CREATE ENHANCED] - Creates enhanced density image file         ",
    "                      Maximum size is 1010 sectors of 128 bytes ",
    "    [CREATE DOUBLE] - Creates double density image file           ",
    "                      Maximum size is 706 sectors of 256 bytes  ",
    "  [FILENAME] - Changes the name of the image file to be created   ",
    "      [QUIT] - Abandon program                                    ",
    "                                                   < page 2 of 2 >",
};

// One cell as the page text asks for it. The attribute is that of PC text mode, background in the
// high four bits and foreground in the low ones: 0x2A is light green (10) on green (2).
struct ExpectedCell {
  uint8_t ch, attr;
};

// Turns a line of kPages into cells. The marks take no cell themselves; they set the attribute of
// what follows, so "[R]" gives the one cell 'R' in 0x2A. Marks do not nest, since a closing one
// goes back to 0x20 whatever came before, and a mark character cannot stand in the text as itself.
std::vector<ExpectedCell> CellsOf(const std::string& line) {
  std::vector<ExpectedCell> cells;
  uint8_t attr = 0x20;
  for (char c : line) {
    switch (c) {
      case '[': attr = 0x2A; break;
      case '{': attr = 0x0E; break;
      case '<': attr = 0x4E; break;
      case ']': case '}': case '>': attr = 0x20; break;
      // The cast matters for bytes such as 0xFE, which are negative where char is signed; the
      // screen cells hold them unsigned.
      default: cells.push_back({static_cast<uint8_t>(c), attr});
    }
  }
  return cells;
}

// Runs ShowHelp against the fake backend. Each time the program waits and no input is queued,
// onIdle calls Snap, which records the screen and then runs the next script step; that step queues
// the input that ends the wait. The size of pages therefore tells how many such waits there were.
struct Help : PaneFixture {
  std::vector<std::vector<Cell>> pages;  // rows 7 to 39, columns 9 to 72, as each page stood
  std::vector<std::string> prompts;      // the status line while each page waited

  void SetUp() override {
    PaneFixture::SetUp();
    DrawButtons(p);
    h.backend.onIdle = [this] { Snap(); };
  }
  void Snap() {
    std::vector<Cell> page;
    // 33 rows of 64 columns, stored row by row: the cell of line l and column c, both from 0, is
    // at l * 64 + c.
    for (int row = 7; row <= 39; ++row)
      for (int column = 9; column <= 72; ++column) page.push_back(At(column, row));
    pages.push_back(page);
    prompts.push_back(Text(49, 2, 79));
    // Taken from the first page only, whereas the box colour and the title below are overwritten
    // at each wait and end up as the last page showed them.
    if (pages.size() == 1) box = {At(8, 4).ch, At(73, 40).ch, At(8, 6).ch, At(73, 6).ch, At(40, 4).ch, At(8, 20).ch};
    boxColour = At(8, 4).attr;
    title = Text(5, 9, 72);
    titleColour = At(30, 5).attr;
    // The step runs before it is erased, since erasing it first would destroy the function about
    // to be called. Once the script is used up, Snap queues nothing more and the next wait meets
    // the end of the input.
    if (!script.empty()) {
      script.front()();
      script.erase(script.begin());
    }
  }
  // One step for each wait, in order. A test fills it before it calls ShowHelp.
  std::vector<std::function<void()>> script;
  std::vector<uint8_t> box;
  uint8_t boxColour = 0, titleColour = 0;
  std::string title;
};

TEST_F(Help, BothPagesCellByCellInTheirBox) {
  Scan();
  script = {[this] { h.backend.Key(' '); }, [this] { h.backend.Key(' '); }};
  ShowHelp(p);
  // The loops below index both pages, so a missing one must stop the test here.
  ASSERT_EQ(pages.size(), 2u);
  for (int page = 0; page < 2; ++page) {
    for (int line = 0; line < 33; ++line) {
      const std::vector<ExpectedCell> want = CellsOf(kPages[page * 33 + line]);
      // Checks the table as well as CellsOf: a line of kPages with a cell too few would let the
      // column loop read past the end of want.
      ASSERT_EQ(want.size(), 64u) << "line " << page * 33 + line + 1;
      for (int column = 0; column < 64; ++column) {
        const Cell& got = pages[page][static_cast<size_t>(line * 64 + column)];
        EXPECT_EQ(got.ch, want[static_cast<size_t>(column)].ch) << "line " << page * 33 + line + 1 << " column " << column + 1;
        EXPECT_EQ(got.attr, want[static_cast<size_t>(column)].attr) << "line " << page * 33 + line + 1 << " column " << column + 1;
      }
    }
    EXPECT_NE(prompts[static_cast<size_t>(page)].find("Press any key to continue ..."), std::string::npos);
  }
  // In the order Snap took them: top left corner, bottom right corner, the left and right joints
  // of the line under the title, the top edge and the left side, all double-line characters of
  // code page 437.
  EXPECT_EQ(box, (std::vector<uint8_t>{0xC9, 0xBC, 0xCC, 0xB9, 0xCD, 0xBA}));
  EXPECT_EQ(boxColour, 0x40);
  // The title has 21 characters, which leaves 43 of the 64 columns blank: 21 before it and the odd
  // one more, 22, after it.
  EXPECT_EQ(title, std::string(21, ' ') + "ORBISDISK HELP SYSTEM" + std::string(22, ' '));
  // Read at column 30, the title's first letter: column 9 plus the 21 blanks.
  EXPECT_EQ(titleColour, 0x1B);
  EXPECT_EQ(At(27, 49).attr, 0x4A);  // afterwards: the empty status line
}

TEST_F(Help, AKeyOnPageOneIsConsumedWholeAndDoesNotSkipPageTwo) {
  Scan();
  // Both keys are queued during the wait of page one. If either were left over, it would end page
  // two before the backend went idle, and Snap would count one page instead of two.
  script = {[this] { h.backend.ExtendedKey(80); h.backend.Key('q'); }, [this] { h.backend.Key('x'); }};
  ShowHelp(p);
  EXPECT_EQ(pages.size(), 2u);
  EXPECT_FALSE(h.Con().KeyWaiting());
  // Neither key reached the directory list either: its cursor is still on row 1.
  EXPECT_EQ(p.pc.list.cursorRow, 1u);
}

TEST_F(Help, AHeldButtonKeepsPageTwoBackUntilItIsReleased) {
  Scan();
  uint64_t released = 0;
  script = {[this, &released] {
              h.backend.MousePress(40, 20, kLeftButton);
              h.backend.MouseRelease(40, 20, kLeftButton, 2000);
              // The release comes 2000 ms after the press, so this is the earliest time at which
              // page two may wait for input.
              released = h.backend.NowMs() + 2000;
            },
            [this] { h.backend.Click(10, 10, kRightButton); }};
  uint64_t secondPage = 0;
  // Replaces the callback set in SetUp. The time has to be read before Snap adds its page: pages
  // holds one entry only when the second wait begins.
  h.backend.onIdle = [&] {
    if (pages.size() == 1) secondPage = h.backend.NowMs();
    Snap();
  };
  ShowHelp(p);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_GE(secondPage, released);
  // The click that ended page two is consumed with its release, so the main screen does not find a
  // button still down.
  EXPECT_FALSE(p.mouse.AnyMouseButtonDown());
}

// A key that comes while the button is still held does not end that wait, and the wait costs
// nothing: it blocks until the release.
TEST_F(Help, AKeyWhileTheButtonIsHeldStillWaitsForTheRelease) {
  Scan();
  uint64_t secondPage = 0;
  script = {[this] {
              h.backend.MousePress(40, 20, kLeftButton);
              // Delays add up from one event to the next: the key comes at 100 ms and the release
              // 900 ms after it, at 1000 ms.
              h.backend.Key('k', 100);
              h.backend.MouseRelease(40, 20, kLeftButton, 900);
            },
            [this] { h.backend.Key(' '); }};
  h.backend.onIdle = [&] {
    if (pages.size() == 1) secondPage = h.backend.NowMs();
    Snap();
  };
  const uint64_t start = h.backend.NowMs();
  ShowHelp(p);
  ASSERT_EQ(pages.size(), 2u);
  // An exact figure is possible because the time is the backend's own. Less than 1000 would mean
  // that the key ended the wait, more that the wait overshot the release.
  EXPECT_EQ(secondPage - start, 1000u);
}

TEST_F(Help, AButtonHeldWhenTheInputEndsEndsTheHelp) {
  Scan();
  script = {[this] {
    h.backend.MousePress(40, 20, kLeftButton);
    h.backend.Key('k', 100);  // waits, and stays waiting: the button is never released
  }};
  ShowHelp(p);  // returns: the wait for the release ends with the input
  // The main screen is drawn again on this way out too: the directory pane has its active frame
  // and the prompt is gone from the status line.
  EXPECT_EQ(At(1, 5).attr, colours::kActivePaneFrame);
  EXPECT_EQ(Text(49, 9, 72), std::string(64, ' '));
}

TEST_F(Help, WithTheImageSideActiveTheRedrawEndsOnTheImagePane) {
  Image("IA.ATR", kSingleDensity, {100, 200});
  Scan();
  ASSERT_TRUE(IntoImage("IA      .ATR"));
  // Moves off the first file, so that a redraw that put the cursor back at the top would show up
  // in the check of row 9 below.
  MoveCursor(p, +1);
  script = {[this] { h.backend.Key(' '); }, [this] { h.backend.Key(' '); }};
  ShowHelp(p);
  EXPECT_EQ(At(52, 5).attr, colours::kActivePaneFrame);
  EXPECT_EQ(At(1, 5).attr, colours::kPaneFrame);
  EXPECT_EQ(Text(4, 55, 77), " IA      .ATR (SINGLE) ");
  EXPECT_EQ(Text(9, 56, 57), "A1");
  EXPECT_EQ(At(56, 9).attr, 0x1A);  // the image cursor where it was
  EXPECT_EQ(Text(49, 9, 72), std::string(64, ' '));
  // The directory title is drawn again with the rest, as the scan left it.
  const std::string title = p.pc.DirectoryTitle;
  // With an empty title the expected row would be all blanks, and a title that was never drawn
  // would pass.
  ASSERT_FALSE(title.empty());
  // The title is centred in the 35 columns from 1 to 35. One of 10 characters has (33 - 10) / 2 +
  // 1 = 12 blanks before it and 35 - 11 - 1 - 10 = 13 after it. The sum is unsigned, so it holds
  // only for titles of at most 33 characters.
  EXPECT_EQ(Text(4, 1, 35), std::string((33 - title.size()) / 2 + 1, ' ') + title +
                                std::string(35 - (33 - title.size()) / 2 - 1 - title.size(), ' '));
  EXPECT_EQ(At(2, 4).attr, colours::kTitlesAndTotals);
  EXPECT_EQ(Text(17, 36, 51), std::string(16, ' '));  // nothing of the box is left
  EXPECT_EQ(p.panes.ActiveSide, kImageSide);
}

TEST_F(Help, EndsWhenTheInputEnds) {
  Scan();
  // Without the callback neither Snap nor a script step runs, so nothing is ever queued.
  h.backend.onIdle = nullptr;
  ShowHelp(p);  // no input will ever come: the help ends instead of waiting for good
  EXPECT_EQ(At(1, 5).attr, colours::kActivePaneFrame);
}

}  // namespace
}  // namespace orbis
