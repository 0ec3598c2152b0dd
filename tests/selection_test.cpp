// Marking files: the numbering without gaps, the three PC limits and their messages, the CREATE
// button rules, SELECT ALL and CLEAR ALL with their walk and the cursor put back, and the
// image side's byte totals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pane_fixture.h"

namespace orbis {
namespace {

using testing::PaneFixture;

// The fixture turns the status line into a list of texts that tests can compare. The hook fires
// during timed waits and stores even a blank line, so an empty list means that nothing has waited
// since the list was last cleared, not merely that no text was shown.
struct Selection : PaneFixture {
  std::vector<std::string> messages;  // each text the status line showed during a wait
  void SetUp() override {
    PaneFixture::SetUp();
    // The hook runs at each step of a wait, so a text is stored only when it differs from the last
    // one; the same message shown twice in a row counts once. A test that sets onTimedWait itself
    // replaces this recording.
    h.backend.onTimedWait = [this] {
      const std::string text = Text(49, 9, 72);
      if (messages.empty() || messages.back() != text) messages.push_back(text);
    };
  }
  // A string of nothing but spaces becomes empty: the first erase takes everything, and the second
  // then starts at npos + 1, which is 0.
  static std::string Trim(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // Marks (or unmarks) the entry of that name.
  void Toggle(std::string_view name) {
    CursorTo(name);
    ToggleSelection(p);
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const std::string& m : messages) out.push_back(Trim(m));
    return out;
  }
};

TEST_F(Selection, ASixtyFifthFileIsRefusedWithItsMessage) {
  Files(65);
  Scan();
  for (int i = 0; i < 64; ++i) Toggle("F" + std::to_string(100 + i));
  EXPECT_EQ(p.pc.PcSelectedCount, 64);
  EXPECT_TRUE(messages.empty());
  Toggle("F164");
  EXPECT_EQ(p.pc.list.cursor->selection, 0);
  EXPECT_EQ(p.pc.PcSelectedCount, 64);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "MAXIMUM NUMBER OF FILES IS 64");
}

// Two checks guard the limit of 706 sectors, with 253 data bytes in each: the file's real sectors
// and a rougher estimate. The estimates named here equal size / 256 + 2 in whole numbers. For 1300
// bytes that is 5 + 2 = 7 although 6 sectors are enough, so onto 700 the file is refused (707) and
// onto 699 it is taken (706). 178619 bytes have the estimate 699 but need 707 real sectors, and
// are refused.
TEST_F(Selection, TheSectorLimitsOfDoubleDensity) {
  struct Case {
    const char* name;
    std::vector<size_t> before;  // marked first, in this order
    size_t size;                 // then this file
    bool accepted;
  };
  const Case cases[] = {
      {"706 sectors, estimate 699", {}, 178618, true},
      {"707 sectors although the estimate is 699", {}, 178619, false},
      {"estimate 707", {}, 180480, false},
      {"estimate 7 onto 700 sectors", {700 * 253}, 1300, false},
      {"6 sectors, estimate 7, onto 699", {699 * 253}, 1300, true},
      {"an empty file: estimate 2, one sector", {}, 0, true},
      {"an empty file onto 705", {705 * 253}, 0, false},  // estimate 2 reaches 707
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // The cases share one directory, so the files of the case before must go, or they would be
    // listed again by the scan.
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
    for (size_t i = 0; i < tc.before.size(); ++i) File("B" + std::to_string(i), tc.before[i]);
    File("NEW", tc.size);
    Scan();
    // The comparison below takes the whole list, so a text left from an earlier case would make it
    // fail.
    messages.clear();
    for (size_t i = 0; i < tc.before.size(); ++i) Toggle("B" + std::to_string(i));
    // The totals must grow by the entry's real sectors, not by the estimate that decided: 1300
    // bytes onto 699 give 705, not 706. A refusal must leave both totals as they were.
    const uint32_t before256 = p.pc.PcSelected256, before128 = p.pc.PcSelected128;
    Toggle("NEW");
    const PcEntry* e = Entry("NEW");
    if (tc.accepted) {
      EXPECT_EQ(e->selection, tc.before.size() + 1);
      EXPECT_EQ(p.pc.PcSelected256, before256 + e->sectors256);
      EXPECT_EQ(p.pc.PcSelected128, before128 + e->sectors128);
      EXPECT_TRUE(messages.empty());
    } else {
      EXPECT_EQ(e->selection, 0);
      EXPECT_EQ(p.pc.PcSelected256, before256);
      EXPECT_EQ(p.pc.PcSelected128, before128);
      EXPECT_EQ(Shown(), std::vector<std::string>{"FILE IS TOO BIG"});
    }
    if (tc.size == 0) {
      EXPECT_EQ(e->sectors128, 1);
      EXPECT_EQ(e->sectors256, 1);
    }
  }
}

TEST_F(Selection, TheMessageIsBlinkingYellowOnRedAndWaits) {
  File("HUGE", 180480);
  Scan();
  uint8_t colour = 0;
  // This takes the place of the fixture's recording. At wants the column first, while Text wants
  // the row first; both mean status row 49 here.
  h.backend.onTimedWait = [&] { colour = At(41, 49).attr; };
  const uint64_t start = h.backend.NowMs();
  Toggle("HUGE");
  // As a text attribute, 0xCE is the blink bit 0x80, red background 4 and yellow foreground 14.
  EXPECT_EQ(colour, 0xCE);
  EXPECT_EQ(h.backend.NowMs() - start, 3000u);
}

TEST_F(Selection, TheCreateButtonsFollowThe128ByteTotal) {
  File("S708", 708 * 125);
  File("E1010", 1010 * 125);
  File("ONE", 1);
  Scan();
  // The pointer reads the live states, so each check below sees what the latest Toggle left.
  const uint8_t* b = p.buttons.ButtonStates;
  Toggle("S708");
  EXPECT_EQ(p.pc.PcSelected128, 708u);
  EXPECT_EQ(b[kCreateSingleButton], kButtonReady);
  Toggle("ONE");
  EXPECT_EQ(p.pc.PcSelected128, 709u);
  EXPECT_EQ(b[kCreateSingleButton], kButtonDisabled);
  EXPECT_EQ(b[kCreateEnhancedButton], kButtonReady);
  Toggle("ONE");
  EXPECT_EQ(b[kCreateSingleButton], kButtonReady);
  Toggle("S708");
  Toggle("E1010");
  EXPECT_EQ(p.pc.PcSelected128, 1010u);
  EXPECT_EQ(b[kCreateSingleButton], kButtonDisabled);
  EXPECT_EQ(b[kCreateEnhancedButton], kButtonReady);
  Toggle("ONE");
  // 1,010 + 1 sectors of 128 bytes leave double density alone. The same files need about 500
  // sectors of 256 bytes, so the limit of 706 does not refuse the mark.
  EXPECT_EQ(p.pc.PcSelected128, 1011u);
  EXPECT_EQ(b[kCreateEnhancedButton], kButtonDisabled);  // an enhanced chain reaches 1,010 sectors
  EXPECT_EQ(b[kCreateDoubleButton], kButtonReady);
  Toggle("ONE");
  EXPECT_EQ(b[kCreateEnhancedButton], kButtonReady);
}

TEST_F(Selection, UnmarkingClosesTheGapAndTheNextMarkTakesTheNextNumber) {
  Files(6);
  Scan();
  for (int i = 0; i < 5; ++i) Toggle("F" + std::to_string(100 + i));
  Toggle("F101");  // number 2
  std::vector<int> numbers;
  for (int i = 0; i < 5; ++i) numbers.push_back(Entry("F" + std::to_string(100 + i))->selection);
  // Number 2 was taken away, so 3, 4 and 5 each drop by one. Four marks remain, and the next file
  // gets 5.
  EXPECT_EQ(numbers, (std::vector<int>{1, 0, 2, 3, 4}));
  Toggle("F105");
  EXPECT_EQ(Entry("F105")->selection, 5);
  EXPECT_EQ(p.pc.PcSelectedCount, 5);
}

TEST_F(Selection, SelectAllTakesTheFirstSixtyFourFilesInListOrderSilently) {
  Files(100);
  for (int i = 0; i < 5; ++i) std::filesystem::create_directory("D" + std::to_string(i));
  Scan();
  SelectAll(p);
  EXPECT_EQ(p.pc.PcSelectedCount, 64);
  EXPECT_TRUE(messages.empty());
  // Counts files alone, in list order: directories and drives between them use up no number, and
  // files 65 to 100 stay at 0.
  int expected = 1;
  for (PcEntry* e = p.pc.list.first; e; e = e->next) {
    if (e->attr & (AttrDirectory | AttrDrive)) {
      EXPECT_EQ(e->selection, 0) << e->name.View();
    } else {
      EXPECT_EQ(e->selection, expected <= 64 ? expected : 0) << e->name.View();
      ++expected;
    }
  }
  EXPECT_EQ(p.buttons.ButtonStates[kSelectAllButton], kButtonReady);
  // Silent only while it walks: a 65th file marked by hand afterwards is refused aloud.
  Toggle("F164");
  EXPECT_EQ(Shown(), std::vector<std::string>{"MAXIMUM NUMBER OF FILES IS 64"});
}

TEST_F(Selection, SelectAllSkipsFilesThatDoNotFitAndTakesSmallerOnes) {
  File("A1", 150000);  // 593 sectors of 256 bytes
  File("A2", 60000);   // 238: does not fit behind A1
  File("A3", 20000);   // 80: fits
  Scan();
  SelectAll(p);
  EXPECT_EQ(Entry("A1")->selection, 1);
  EXPECT_EQ(Entry("A2")->selection, 0);
  // 593 + 80 = 673 sectors fit. The refused A2 (593 + 238 = 831) neither ends the walk nor leaves
  // a hole in the numbers.
  EXPECT_EQ(Entry("A3")->selection, 2);
  EXPECT_TRUE(messages.empty());
}

TEST_F(Selection, TheBulkWalksPutTheCursorBackOnItsEntryWithTheViewFromTheTop) {
  struct Case {
    uint32_t place, row, scroll;  // before: row + scroll = place
  };
  const Case cases[] = {{40, 25, 15}, {13, 3, 10}};
  for (const Case& tc : cases) {
    for (auto walk : {SelectAll, ClearAll}) {
      SCOPED_TRACE(tc.place);
      for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
      Files(60);
      Scan();
      while (Place() < tc.scroll + 25) MoveCursor(p, +1);
      while (Place() > tc.place) MoveCursor(p, -1);
      // Going down to place scroll + 25 sets the view, and going up inside it changes the row
      // alone. For place 13 the cursor goes down to 35 (row 25, scroll 10), then up 22 places to
      // row 3.
      ASSERT_EQ(p.pc.list.cursorRow, tc.row);
      ASSERT_EQ(p.pc.list.scroll, tc.scroll);
      const PcEntry* before = p.pc.list.cursor;
      walk(p);
      EXPECT_EQ(p.pc.list.cursor, before);
      // The entry stays the same but its row may not: place 13 comes back as row 13 with scroll 0
      // instead of row 3 with scroll 10, while place 40 keeps row 25 and scroll 15.
      EXPECT_EQ(p.pc.list.cursorRow, tc.place < 25 ? tc.place : 25u);
      EXPECT_EQ(p.pc.list.scroll, tc.place < 25 ? 0u : tc.place - 25);
    }
  }
}

TEST_F(Selection, ClearAllLeavesEveryCounterOfItsSideAtZero) {
  Files(10);
  Scan();
  // Marked out of list order, so that the numbers do not run along the list when it is cleared.
  for (int i : {3, 1, 7, 5}) Toggle("F" + std::to_string(100 + i));
  ClearAll(p);
  EXPECT_EQ(p.pc.PcSelectedCount, 0);
  EXPECT_EQ(p.pc.PcSelected128, 0u);
  EXPECT_EQ(p.pc.PcSelected256, 0u);
  for (PcEntry* e = p.pc.list.first; e; e = e->next) EXPECT_EQ(e->selection, 0);
  EXPECT_EQ(p.buttons.ButtonStates[kClearAllButton], kButtonReady);
}

TEST_F(Selection, TheBusyButtonIsSeenWhileTheWalkRunsAndReadyAfterIt) {
  Files(3);
  Scan();
  std::vector<uint8_t> frames;  // SELECT ALL's frame colour on each screen presented
  // The screen handed to the hook counts from 0 and the fixture's At from 1, so (37, 4) here and
  // (38, 5) below are the same cell.
  h.backend.onPresent = [&](const TextScreen& screen) { frames.push_back(screen.At(37, 4).attr); };
  h.backend.AdvanceClock(100);
  SelectAll(p);
  h.Con().Present();  // the wait that follows
  EXPECT_EQ(frames, (std::vector<uint8_t>{0x74, 0x7F}));
  EXPECT_EQ(At(38, 5).attr, 0x7F);
}

// A marked file counts with its whole sectors, not its data bytes: 10 * 253 bytes fill 10 sectors
// of 256, which is 2560, and 600 * 125 bytes fill 600 of 128, which is 76800. The second file of
// 100 bytes adds one full sector.
TEST_F(Selection, TheImageSideCountsBytesBySectorSizeAndHasNoLimit) {
  Image("DD.ATR", kDoubleDensity, {10 * 253, 100});
  Image("ED.ATR", kEnhancedDensity, {600 * 125, 100});
  Scan();
  struct Case {
    const char* image;
    uint32_t bytes;
  };
  for (const Case& tc : {Case{"DD      .ATR", 2560}, Case{"ED      .ATR", 76800}}) {
    SCOPED_TRACE(tc.image);
    ASSERT_TRUE(IntoImage(tc.image));
    ToggleSelection(p);
    EXPECT_EQ(p.image.ImageSelectedCount, 1);
    EXPECT_EQ(p.image.ImageSelectedBytes, tc.bytes);
    MoveCursor(p, +1);
    ToggleSelection(p);
    EXPECT_EQ(p.image.ImageSelectedBytes, tc.bytes + (tc.bytes == 2560 ? 256u : 128u));
    MoveCursor(p, -1);
    ToggleSelection(p);
    EXPECT_EQ(p.image.ImageSelectedCount, 1);
    // The cursor is on the first file, now unmarked; the second moves up from number 2 to 1.
    EXPECT_EQ(p.image.list.cursor->next->selection, 1);  // renumbered
    ClearAll(p);
    EXPECT_EQ(p.image.ImageSelectedCount, 0);
    EXPECT_EQ(p.image.ImageSelectedBytes, 0u);
    SelectAll(p);
    EXPECT_EQ(p.image.ImageSelectedCount, 2);
    // The next image is looked up in the PC list, so that side must be active again.
    ASSERT_TRUE(ActivatePcSide(p));
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(Selection, SelectAllOnAnImageWithoutFilesLeavesRowOneAndNoCursor) {
  EmptyImage("EMPTY.ATR");
  Scan();
  ASSERT_TRUE(IntoImage("EMPTY   .ATR"));
  SelectAll(p);
  EXPECT_EQ(p.image.ImageSelectedCount, 0);
  EXPECT_EQ(p.image.list.cursorRow, 1);
  EXPECT_EQ(p.image.list.cursor, nullptr);
  DrawImagePane(p);
  // Screen row 8 is the list's row 1, where cursorRow points although there is no entry: one
  // colour across it shows that no cursor bar is drawn.
  for (int column = 53; column <= 77; ++column) EXPECT_EQ(At(column, 8).attr, 0x0F);
}

}  // namespace
}  // namespace orbis
