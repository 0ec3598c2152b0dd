// The whole program on the headless back end: start-up, the main loop, the command loop's
// click and key handling, redraws, and the end of the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "pane_fixture.h"
#include "program_harness.h"
#include "screen/status_line.h"
#include "unprivileged.h"

namespace orbis {
namespace {

using testing::ProgramHarness;

const std::string kEmptyFrame = "STATUS:" + std::string(64, ' ') + ":STATUS";

// The QUIT hot key (42, 39): a cell that only DrawButtons repaints.
constexpr int kMarkColumn = 42, kMarkRow = 39;

TEST(ProgramEnd, QuitKeysAndTheQuitButtonEndWithZero) {
  struct Case {
    const char* name;
    void (*script)(HeadlessBackend&);
  };
  const Case cases[] = {
      {"Q", [](HeadlessBackend& b) { b.Key('Q'); }},
      {"q", [](HeadlessBackend& b) { b.Key('q'); }},
      {"left click on QUIT", [](HeadlessBackend& b) { b.Click(41, 39, kLeftButton); }},
      {"right click on QUIT", [](HeadlessBackend& b) { b.Click(46, 39, kRightButton); }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ProgramHarness h(50);
    bool more = false;
    h.AtIdle([&] { tc.script(h.backend); });
    h.AtIdle([&] { more = true; });  // reached only if the input did not end the program
    EXPECT_EQ(h.Run(), 0);
    EXPECT_FALSE(more);
    EXPECT_TRUE(h.program.shell.QuitRequested);
    // Shut-down: the start mode is back, cleared, with the cursor visible.
    EXPECT_EQ(h.Con().CurrentMode(), kStartupTextMode);
    EXPECT_FALSE(h.backend.IsOpen());
    EXPECT_TRUE(h.Con().HardwareCursorVisible());
    EXPECT_EQ(h.Con().CursorStart(), 0x1E);
    EXPECT_EQ(h.Con().CursorEnd(), 0x1F);
  }
}

// The pointer is shown while the program waits, but drawn only once the terminal has said where
// it is: at start-up it would stand in the middle of the screen, over a button's frame.
TEST(ProgramEnd, CursorIsHiddenWhileRunningAndPointerDrawnWhileWaitingOnceReported) {
  for (int rows : {43, 50}) {
    SCOPED_TRACE(rows);
    ProgramHarness h(rows);
    bool cursorHidden = false, cursorPresentedHidden = false, pointerShown = false;
    bool pointerPresentedAtStart = true, pointerPresentedAfterMove = false;
    uint8_t hideStart = 0, hideEnd = 0;
    h.AtIdle([&] {
      cursorHidden = !h.Con().HardwareCursorVisible();
      cursorPresentedHidden = !h.backend.LastCursor().visible;
      hideStart = h.Con().CursorStart();
      hideEnd = h.Con().CursorEnd();
      pointerShown = h.program.mouse.Shown();
      pointerPresentedAtStart = h.backend.LastPointer().visible;
      h.backend.MouseMove(3, 20);
    });
    h.AtIdle([&] {
      const PointerView& pointer = h.backend.LastPointer();
      pointerPresentedAfterMove = pointer.visible && pointer.column0 == 2 && pointer.row0 == 19;
      h.backend.Key('q');
    });
    EXPECT_EQ(h.Run(), 0);
    EXPECT_TRUE(cursorHidden);
    EXPECT_TRUE(cursorPresentedHidden);
    EXPECT_EQ(hideStart, rows == 43 ? 0x26 : 0x3E);
    EXPECT_EQ(hideEnd, rows == 43 ? 0x07 : 0x1F);
    EXPECT_TRUE(pointerShown);
    EXPECT_FALSE(pointerPresentedAtStart);
    EXPECT_TRUE(pointerPresentedAfterMove);
    EXPECT_FALSE(h.program.mouse.Shown());
    EXPECT_EQ(h.Con().CursorStart(), rows == 43 ? 0x06 : 0x1E);
    EXPECT_EQ(h.Con().CursorEnd(), rows == 43 ? 0x07 : 0x1F);
  }
}

TEST(ProgramEnd, BreakCheckIsOffSoCtrlCIsJustAnUnassignedKey) {
  ProgramHarness h(50);
  int passes = 0;
  h.AtIdle([&] { h.backend.Key(3); });
  h.AtIdle([&] { ++passes; h.backend.Key('q'); });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(passes, 1);
  EXPECT_FALSE(h.Con().BreakCheck);
}

TEST(ProgramEnd, StartUpSetsTheMouseRangeToTheWholeScreen) {
  for (int rows : {43, 50}) {
    ProgramHarness h(rows);
    uint16_t x = 1, y = 1;
    h.AtIdle([&] { h.backend.MouseMove(200, 200); });
    // The program waits with every report applied: the position is where the move left it.
    h.AtIdle([&] {
      x = h.program.mouse.LookedX();
      y = h.program.mouse.LookedY();
      h.backend.MouseMove(1, 1);
    });
    h.AtIdle([&] {
      EXPECT_EQ(h.program.mouse.LookedX(), 0);
      EXPECT_EQ(h.program.mouse.LookedY(), 0);
      EXPECT_EQ(h.program.mouse.Pointer().cursorMask, 0x3F00);
      EXPECT_EQ(h.program.mouse.Pointer().screenMask, 0xFFFF);
      h.backend.Key('q');
    });
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(x, 632);
    EXPECT_EQ(y, 8 * (rows - 1));
  }
}

TEST(ProgramEnd, DisplayRefusedEndsAtOnceWithZero) {
  ProgramHarness h(0);  // the back end cannot give 43 or 50 rows (the user quit the notice)
  int waits = 0;
  h.AtIdle([&] { ++waits; });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(h.Con().CurrentMode(), kStartupTextMode);
}

TEST(StartUp, FoundCountAfterTheFirstScanAndAfterR) {
  ProgramHarness h(43);
  std::vector<std::pair<uint64_t, std::string>> shown;  // status row at each step of a wait
  h.backend.onTimedWait = [&] { shown.emplace_back(h.backend.NowMs(), h.Text(42, 2, 79)); };
  uint64_t firstIdle = 0;
  h.AtIdle([&] {
    firstIdle = h.backend.NowMs();
    EXPECT_EQ(h.Text(42, 2, 79), kEmptyFrame);
    EXPECT_FALSE(h.program.pc.AnnounceImages);
    shown.clear();
    h.backend.Key('R');
  });
  h.AtIdle([&] { h.backend.Key('q'); });
  EXPECT_EQ(h.Run(), 0);
  // Start-up: the count of an empty directory stood for the whole three seconds.
  EXPECT_EQ(firstIdle, 3000u);
  // After R it is shown again, although it did not change.
  ASSERT_FALSE(shown.empty());
  std::string expected = kEmptyFrame;
  expected.replace(27 - 2, 26, "ATARI IMAGE FILES FOUND: 0");
  EXPECT_EQ(shown.front().second, expected);
  EXPECT_EQ(shown.size(), 30u);
}

// A directory that may be entered but not read (search permission alone) lists nothing of what
// it holds: the status line says so, instead of a count of images that was never looked for.
TEST(StartUp, ADirectoryThatCannotBeReadIsSaidSoInPlaceOfTheFoundCount) {
  ProgramHarness h(50);
  std::filesystem::create_directory("SHUT");
  std::ofstream("SHUT/GAME.COM") << "game";
  ASSERT_EQ(::chmod("SHUT", 0111), 0);
  testing::ExpectAsUnprivilegedUser([&] {
    if (::chdir("SHUT") != 0) return false;
    std::vector<std::string> shown;  // each text the status row held during a wait
    h.backend.onTimedWait = [&] {
      std::string row = h.Text(49, 2, 79);
      if (shown.empty() || shown.back() != row) shown.push_back(row);
    };
    h.AtIdle([&] { h.backend.Key('q'); });
    const bool ended = h.Run() == 0;
    auto said = [&](const std::string& text) {
      return std::any_of(shown.begin(), shown.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
    };
    return ended && said("DIRECTORY CANNOT BE READ") && !said("ATARI IMAGE FILES FOUND");
  });
}

// Redraw or not: a marker over a button cell survives an input that changes nothing and is
// painted over by the main loop's DrawButtons after one that does.
TEST(Redraw, UnmatchedInputLeavesTheScreenAndAnExtendedKeyRedraws) {
  struct Case {
    const char* name;
    void (*input)(HeadlessBackend&);
    bool redraws;
  };
  const Case cases[] = {
      {"unassigned letter", [](HeadlessBackend& b) { b.Key('z'); }, false},
      {"Ctrl+C", [](HeadlessBackend& b) { b.Key(3); }, false},
      {"click on empty screen", [](HeadlessBackend& b) { b.Click(40, 45, kLeftButton); }, false},
      {"click on a button frame", [](HeadlessBackend& b) { b.Click(38, 6, kLeftButton); }, false},
      {"S on the image side", [](HeadlessBackend& b) { b.Key('s'); }, false},
      {"a click on nothing, then Down in the same read",  // each has its pass: the move is drawn
       [](HeadlessBackend& b) {
         b.MousePress(40, 45, kLeftButton, 0);
         b.MouseRelease(40, 45, kLeftButton, 0);
         b.ExtendedKey(80, 0);
       },
       true},
      {"F1", [](HeadlessBackend& b) { b.ExtendedKey(59); }, true},
      {"Insert", [](HeadlessBackend& b) { b.ExtendedKey(82); }, true},
      {"R", [](HeadlessBackend& b) { b.Key('r'); }, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ProgramHarness h(50);
    uint8_t after = 0;
    int presentsBefore = 0, presentsAfter = 0;
    h.AtIdle([&] {
      if (std::string(tc.name) == "S on the image side") h.program.panes.ActiveSide = kImageSide;
      h.Put(kMarkColumn, kMarkRow, 'Z');
      presentsBefore = h.backend.Presents();
      tc.input(h.backend);
    });
    h.AtIdle([&] {
      after = h.At(kMarkColumn, kMarkRow).ch;
      presentsAfter = h.backend.Presents();
      h.backend.Key('q');
    });
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(after, tc.redraws ? 'Q' : 'Z');
    if (!tc.redraws) {
      EXPECT_LE(presentsAfter - presentsBefore, 1);  // at most the pointer's move
    }
  }
}

TEST(Redraw, AnnouncementShowsTheFoundCountOnceAndAKeyEndsIt) {
  ProgramHarness h(50);
  std::string message, afterKey;
  uint8_t messageColour = 0;
  bool pointerShown = false;
  uint64_t start = 0, ended = 0;
  bool announced = false;
  h.backend.onTimedWait = [&] {
    if (!announced || !message.empty()) return;  // the start-up's own count comes first
    message = h.Text(49, 2, 79);
    messageColour = h.At(27, 49).attr;
    pointerShown = h.program.mouse.Shown();
  };
  h.AtIdle([&] {
    h.program.pc.AnnounceImages = true;
    h.program.pc.ImagesFound = 7;
    announced = true;
    start = h.backend.NowMs();
    h.backend.ExtendedKey(59);   // a redraw: the main loop announces
    h.backend.Key('z', 1000);    // ends the wait, then runs as a command (one that does nothing)
  });
  h.AtIdle([&] {
    ended = h.backend.NowMs();
    afterKey = h.Text(49, 2, 79);
    EXPECT_FALSE(h.program.pc.AnnounceImages);
    h.backend.ExtendedKey(59);   // another redraw: no second announcement, no wait
  });
  h.AtIdle([&] {
    EXPECT_EQ(h.backend.NowMs(), ended);
    h.backend.Key('q');
  });
  EXPECT_EQ(h.Run(), 0);
  std::string expected = kEmptyFrame;
  expected.replace(27 - 2, 26, "ATARI IMAGE FILES FOUND: 7");
  EXPECT_EQ(message, expected);
  EXPECT_EQ(messageColour, 0x4E);
  EXPECT_TRUE(pointerShown);
  EXPECT_EQ(ended - start, 1000u);
  EXPECT_EQ(afterKey, kEmptyFrame);
}

// Clicks: which button counts, and the click record. The PC list holds "..", 40 files and C:;
// the cursor starts on the fifth entry, so that the up arrow (a step up by a left click, the
// first entry by a right one) and the down arrow show which click it was.
void FortyFiles() {
  for (int i = 0; i < 40; ++i) std::ofstream("F" + std::to_string(i + 10)) << "x";
}

void CursorToFifthEntry(HeadlessBackend& b) {
  for (int i = 0; i < 4; ++i) b.ExtendedKey(80);
}

struct ClickCase {
  const char* name;
  void (*script)(HeadlessBackend&);
  bool left;
  uint32_t row;  // the cursor row the click leaves
};

TEST(Clicks, TheLastPollWithAButtonDownDecides) {
  const ClickCase cases[] = {
      {"left", [](HeadlessBackend& b) { b.Click(34, 6, kLeftButton); }, true, 4},
      {"right", [](HeadlessBackend& b) { b.Click(34, 6, kRightButton); }, false, 1},
      {"middle counts as right", [](HeadlessBackend& b) { b.Click(34, 6, kMiddleButton); }, false, 1},
      {"left released first, then right",
       [](HeadlessBackend& b) {
         b.MousePress(34, 6, kLeftButton);
         b.MousePress(34, 6, kRightButton, 40);
         b.MouseRelease(34, 6, kLeftButton, 40);
         b.MouseRelease(34, 6, kRightButton, 40);
       },
       false, 1},
      {"right released first, then left",
       [](HeadlessBackend& b) {
         b.MousePress(34, 6, kLeftButton);
         b.MousePress(34, 6, kRightButton, 40);
         b.MouseRelease(34, 6, kRightButton, 40);
         b.MouseRelease(34, 6, kLeftButton, 40);
       },
       true, 4},
      {"press and release in one report batch",
       [](HeadlessBackend& b) {
         b.MousePress(34, 6, kLeftButton);
         b.MouseRelease(34, 6, kLeftButton, 0);
       },
       true, 4},
      {"released elsewhere: the release position counts",
       [](HeadlessBackend& b) {
         b.MousePress(10, 20, kLeftButton);
         b.MouseMove(20, 20, 30);
         b.MouseRelease(34, 32, kLeftButton, 30);
       },
       true, 6},
      {"press, release and motion in one read: the release position counts, not the later one",
       [](HeadlessBackend& b) {
         b.MousePress(34, 6, kLeftButton);
         b.MouseRelease(34, 6, kLeftButton, 0);
         b.MouseMove(10, 20, 0);
         b.MouseMove(34, 32, 0);
       },
       true, 4},
  };
  for (const ClickCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    ProgramHarness h(50);
    FortyFiles();
    ShellState seen;
    uint32_t row = 0, rowBefore = 0;
    h.AtIdle([&] { CursorToFifthEntry(h.backend); });
    h.AtIdle([&] { rowBefore = h.program.pc.list.cursorRow; tc.script(h.backend); });
    h.AtIdle([&] { seen = h.program.shell; row = h.program.pc.list.cursorRow; h.backend.Key('q'); });
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(rowBefore, 5u);
    EXPECT_EQ(row, tc.row);
    const uint16_t y = tc.row == 6 ? 248 : 40;
    if (tc.left) {
      EXPECT_EQ(seen.LeftClickX, 264);
      EXPECT_EQ(seen.LeftClickY, y);
      EXPECT_EQ(seen.RightClickX, 0);
      EXPECT_EQ(seen.RightClickY, 0);
    } else {
      EXPECT_EQ(seen.RightClickX, 264);
      EXPECT_EQ(seen.RightClickY, y);
      EXPECT_EQ(seen.LeftClickX, 0);
      EXPECT_EQ(seen.LeftClickY, 0);
    }
  }
}

TEST(Clicks, AClickAndAKeyOfOneWaitAreBothDispatchedClickFirst) {
  ProgramHarness h(50);
  FortyFiles();
  uint32_t row = 0;
  h.AtIdle([&] { CursorToFifthEntry(h.backend); });
  h.AtIdle([&] {
    h.backend.MousePress(34, 32, kLeftButton);    // one step down ...
    h.backend.MouseRelease(34, 32, kLeftButton, 50);
    h.backend.ExtendedKey(71, 0);                // ... then Home, arriving with the release
  });
  h.AtIdle([&] { row = h.program.pc.list.cursorRow; h.backend.Key('q'); });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(row, 1u);  // Home came last
}

// The reports of a whole click and a key in one read of the terminal, in either order: both run,
// in the order they came.
TEST(Clicks, AClickAndAKeyInOneReadAreBothDispatchedInTheOrderTheyCame) {
  for (bool keyFirst : {false, true}) {
    SCOPED_TRACE(keyFirst ? "key first" : "click first");
    ProgramHarness h(50);
    FortyFiles();
    uint32_t row = 0;
    uint16_t marked = 0;
    h.AtIdle([&] {
      if (keyFirst) h.backend.Key(' ');
      h.backend.MousePress(10, 12, kLeftButton, 0);  // pane row 5: F13
      h.backend.MouseRelease(10, 12, kLeftButton, 0);
      if (!keyFirst) h.backend.Key(' ', 0);
    });
    h.AtIdle([&] {
      row = h.program.pc.list.cursorRow;
      marked = h.program.pc.PcSelectedCount;
      h.backend.Key('q');
    });
    EXPECT_EQ(h.Run(), 0);
    // Click first: to row 5, then Space marks F13 and moves on. Key first: Space on ".." marks
    // nothing and moves down, then the click goes to row 5.
    EXPECT_EQ(row, keyFirst ? 5u : 6u);
    EXPECT_EQ(marked, keyFirst ? 0 : 1);
  }
}

// A click whose press ends a waiting message and whose release comes in the same step of the
// wait still runs when the loop polls again.
TEST(Clicks, AQuickClickThatEndsAWaitingMessageStillRuns) {
  ProgramHarness h(50);
  bool help = false;
  h.backend.onTimedWait = [&] { help |= h.Text(5, 9, 72).find("ORBISDISK HELP SYSTEM") != std::string::npos; };
  h.AtIdle([&] {
    h.backend.Click(40, 20, kLeftButton);              // CREATE SINGLE: NO FILES SELECTED, waiting
    h.backend.MousePress(42, 36, kLeftButton, 250);    // HELP ...
    h.backend.MouseRelease(42, 36, kLeftButton, 10);   // ... released within the same step
  });
  h.AtIdle([&] { help |= h.Text(5, 9, 72).find("ORBISDISK HELP SYSTEM") != std::string::npos; h.backend.Key(' '); });
  h.AtIdle([&] { h.backend.Key(' '); });
  h.AtIdle([&] { h.backend.Key('q'); });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(help);
}

TEST(Clicks, AButtonHeldWhenAKeyArrivesCompletesItsClickLater) {
  ProgramHarness h(50);
  FortyFiles();
  uint32_t rowAfterKey = 0, rowAfterRelease = 0;
  uint16_t selectedAfterKey = 0;
  h.AtIdle([&] { CursorToFifthEntry(h.backend); });
  h.AtIdle([&] {
    h.backend.MousePress(34, 6, kRightButton);
    h.backend.Key('a', 20);  // SELECT ALL while the button is held
  });
  h.AtIdle([&] {
    rowAfterKey = h.program.pc.list.cursorRow;
    selectedAfterKey = h.program.pc.PcSelectedCount;
    h.backend.MouseRelease(34, 6, kRightButton, 30);
  });
  h.AtIdle([&] { rowAfterRelease = h.program.pc.list.cursorRow; h.backend.Key('q'); });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(selectedAfterKey, 40);
  EXPECT_EQ(rowAfterKey, 5u);
  EXPECT_EQ(rowAfterRelease, 1u);  // the right click on the up arrow: the first entry
}

TEST(Clicks, AClickEndsTheFoundCountWaitAndRunsOnRelease) {
  ProgramHarness h(50);
  uint64_t start = 0;
  int idle = 0;
  h.AtIdle([&] {
    h.program.pc.AnnounceImages = true;
    start = h.backend.NowMs();
    h.backend.ExtendedKey(59);
    h.backend.MousePress(42, 39, kLeftButton, 650);   // QUIT, pressed during the wait
    h.backend.MouseRelease(42, 39, kLeftButton, 500);
  });
  h.AtIdle([&] { ++idle; });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(idle, 0);  // the release ended the program: it never waited again
  EXPECT_EQ(h.backend.NowMs() - start, 1150u);
}

TEST(Clicks, AClickWhosePressAndReleaseArriveTogetherIsNotLostInAWait) {
  // Within one step of a waiting message the press and the release both arrive; the press is
  // still seen: it ends the wait, and the click runs.
  ProgramHarness h(50);
  uint64_t start = 0;
  h.AtIdle([&] {
    h.program.pc.AnnounceImages = true;
    start = h.backend.NowMs();
    h.backend.ExtendedKey(59);
    h.backend.MousePress(42, 39, kLeftButton, 650);  // QUIT
    h.backend.MouseRelease(42, 39, kLeftButton, 0);
  });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(h.program.shell.QuitRequested);
  EXPECT_EQ(h.backend.NowMs() - start, 700u);
}

// The mouse in the running program: rows, the inactive pane and the wheel.
TEST(MouseInTheLoop, AClickOnARowMovesThereAndARightClickOnADirectoryEntersIt) {
  ProgramHarness h(50);
  FortyFiles();
  std::filesystem::create_directory("SUB");
  uint32_t rowAfterLeft = 0;
  std::string directory;
  h.AtIdle([&] { h.backend.Click(10, 15, kLeftButton); });  // pane row 8
  h.AtIdle([&] {
    rowAfterLeft = h.program.pc.list.cursorRow;
    h.backend.Click(20, 9, kRightButton);  // pane row 2: SUB
  });
  h.AtIdle([&] { directory = h.program.dos.CurrentDirectory(); h.backend.Key('q'); });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(rowAfterLeft, 8u);
  EXPECT_EQ(directory.substr(directory.size() - 4), "\\SUB");
}

TEST(MouseInTheLoop, TheWheelMovesTheActiveCursorThreeEntriesAndElsewhereNothingIsRedrawn) {
  ProgramHarness h(50);
  FortyFiles();
  std::vector<uint32_t> rows;
  uint8_t mark = 0;
  h.AtIdle([&] { h.backend.MouseWheel(10, 12, +1); });
  h.AtIdle([&] { rows.push_back(h.program.pc.list.cursorRow); h.backend.MouseWheel(34, 20, +1); });
  h.AtIdle([&] { rows.push_back(h.program.pc.list.cursorRow); h.backend.MouseWheel(34, 20, -1); });
  h.AtIdle([&] {
    rows.push_back(h.program.pc.list.cursorRow);
    h.Put(kMarkColumn, kMarkRow, 'Z');
    h.backend.MouseWheel(60, 12, +1);  // the inactive image pane
    h.backend.MouseWheel(40, 20, -1);  // a button
  });
  h.AtIdle([&] {
    rows.push_back(h.program.pc.list.cursorRow);
    mark = h.At(kMarkColumn, kMarkRow).ch;
    h.backend.Key('q');
  });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(rows, (std::vector<uint32_t>{4, 7, 4, 4}));
  EXPECT_EQ(mark, 'Z');
  EXPECT_FALSE(h.program.mouse.AnyMouseButtonDown());
}

// A drag that ends outside the program's screen (in a larger terminal) is no click; one that
// starts outside and ends inside is none either, since its press was no press.
TEST(MouseInTheLoop, AClickThatEndsOrStartsOutsideTheScreenDoesNothing) {
  ProgramHarness h(50);
  FortyFiles();
  std::vector<uint8_t> image(92176, 0);  // an image, second in the list, for the image pane
  image[0] = 0x96;
  image[1] = 0x02;
  std::ofstream("A.ATR", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  uint8_t mark = 0;
  uint32_t row = 0;
  h.AtIdle([&] { h.backend.ExtendedKey(80); });  // the image pane shows A.ATR
  h.AtIdle([&] {
    h.Put(kMarkColumn, kMarkRow, 'Z');
    h.backend.MousePress(10, 12, kLeftButton);  // on a list row ...
    h.backend.MouseMove(95, 12, 20);
    h.backend.MouseRelease(95, 12, kLeftButton, 20);  // ... released right of column 80
    h.backend.MousePress(90, 20, kLeftButton, 20);    // pressed outside ...
    h.backend.MouseRelease(10, 20, kLeftButton, 20);  // ... released on a row
  });
  h.AtIdle([&] {
    mark = h.At(kMarkColumn, kMarkRow).ch;
    row = h.program.pc.list.cursorRow;
    h.backend.Key('q');
  });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(mark, 'Z');  // no redraw: the image pane did not get the focus, no row was clicked
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(h.program.panes.ActiveSide, kPcSide);
  EXPECT_FALSE(h.program.mouse.AnyMouseButtonDown());
}

TEST(MouseInTheLoop, LeftAndRightArrowsAndClicksSwitchTheHighlightedFrame) {
  ProgramHarness h(50);
  {
    std::ofstream("A.TXT") << "x";
  }
  // An image as the first file, so that the cursor can rest on it.
  std::vector<uint8_t> image(92176, 0);
  image[0] = 0x96;
  image[1] = 0x02;
  const uint8_t vtoc[5] = {2, 0xC4, 0x02, 0xC4, 0x02};  // an empty MyDOS disk: 708 sectors, all free
  std::memcpy(image.data() + 16 + 359 * 128, vtoc, sizeof vtoc);
  std::ofstream("DISK.ATR", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  std::vector<uint8_t> frames;
  auto frame = [&] { frames.push_back(h.At(52, 5).attr == 0x7F ? 2 : h.At(1, 5).attr == 0x7F ? 1 : 0); };
  h.AtIdle([&] { h.backend.ExtendedKey(80); h.backend.ExtendedKey(80); });  // onto DISK.ATR
  h.AtIdle([&] { frame(); h.backend.ExtendedKey(77); });                    // Right arrow
  h.AtIdle([&] { frame(); h.backend.ExtendedKey(75); });                    // Left arrow
  h.AtIdle([&] { frame(); h.backend.Click(70, 20, kLeftButton); });         // the image pane
  h.AtIdle([&] { frame(); h.backend.Click(5, 20, kRightButton); });         // the PC pane
  h.AtIdle([&] { frame(); h.backend.Key('q'); });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(frames, (std::vector<uint8_t>{1, 2, 1, 2, 1}));
}

// Switching sides draws the frames again; the thumb of the pane that loses the focus stays on its
// cell all the same, and so does the other's once it has it.
TEST(MouseInTheLoop, EachThumbStaysWhereItBelongsWhicheverSideIsActive) {
  ProgramHarness h(50);
  FortyFiles();
  testing::PaneFixture::Image("F40A.ATR", kSingleDensity, std::vector<size_t>(12, 10));  // place 33 of 43
  auto thumbAt = [&](int column) {
    int rows = 0, at = 0;
    for (int r = 8; r <= 30; ++r)
      if (h.At(column, r).ch == 0xFE && h.At(column, r).attr == 0x4E) ++rows, at = r;
    return rows == 1 ? at : -rows;
  };
  std::vector<int> pc, image;
  h.AtIdle([&] { for (int i = 0; i < 32; ++i) h.backend.ExtendedKey(80); });  // onto F40A.ATR
  h.AtIdle([&] {
    pc.push_back(thumbAt(34));
    image.push_back(thumbAt(79));
    h.backend.ExtendedKey(77);  // the image side
  });
  h.AtIdle([&] {
    pc.push_back(thumbAt(34));
    for (int i = 0; i < 11; ++i) h.backend.ExtendedKey(80);  // its last file
  });
  h.AtIdle([&] {
    image.push_back(thumbAt(79));
    h.backend.Click(10, 20, kLeftButton);  // the PC side again, by a click
  });
  h.AtIdle([&] {
    pc.push_back(thumbAt(34));
    image.push_back(thumbAt(79));
    h.backend.Key('q');
  });
  EXPECT_EQ(h.Run(), 0);
  const int pcRow = 8 + 32 * 22 / 42;
  EXPECT_EQ(pc, (std::vector<int>{pcRow, pcRow, pcRow}));
  EXPECT_EQ(image, (std::vector<int>{8, 30, 30}));
}

// What is drawn during work reaches the display while the work goes on, not only at the next
// wait: the scan's message is presented before the listing starts.
TEST(PresentDuringWork, TheScansMessageIsSeenAtStartUpAndAfterR) {
  ProgramHarness h(50);
  FortyFiles();
  int seen = 0;
  h.backend.onPresent = [&](const TextScreen& screen) {
    std::string row;
    for (int c = 0; c < 80; ++c) row += static_cast<char>(screen.At(c, 48).ch);
    if (row.find("RETRIEVING DIRECTORY INFORMATION") != std::string::npos) ++seen;
  };
  int atStartUp = -1;
  h.AtIdle([&] { atStartUp = seen; h.backend.Key('r'); });
  h.AtIdle([&] { h.backend.Key('q'); });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(atStartUp, 1);
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace orbis
