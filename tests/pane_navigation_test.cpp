// Moving through the panes and between them: steps, pages and ends with their scrolling, the
// side switches with their button states, and Enter on directories, "..", drives and files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pane_fixture.h"
#include "screen/colours.h"
#include "unprivileged.h"

namespace orbis {
namespace {

using testing::PaneFixture;
using Navigation = PaneFixture;

struct StepCase {
  const char* name;
  int entries;           // the list's length
  uint32_t startPlace;   // the cursor's place before (stepped down from the first entry)
  bool (*move)(PaneContext&);  // false: an end of the list was found
  uint32_t place, row, scroll;
  bool endFound;
};

bool Home(PaneContext& c) { MoveToFirst(c); return true; }
bool End(PaneContext& c) { MoveToLast(c); return true; }

const StepCase kStepCases[] = {
    {"down on row 25 scrolls by one", 40, 25, [](PaneContext& c) { return MoveCursor(c, +1); }, 26, 25, 1, false},
    {"up on row 1 scrolls back", 40, 26, [](PaneContext& c) { MoveToRow(c, 1); return MoveCursor(c, -1); }, 1, 1, 0, false},
    {"down on the last entry", 40, 40, [](PaneContext& c) { return MoveCursor(c, +1); }, 40, 25, 15, true},
    {"up on the first entry", 40, 1, [](PaneContext& c) { return MoveCursor(c, -1); }, 1, 1, 0, true},
    {"page down from the first of 30", 30, 1, [](PaneContext& c) { return MovePage(c, +1); }, 11, 11, 0, false},
    {"page down from the 25th of 30", 30, 25, [](PaneContext& c) { return MovePage(c, +1); }, 30, 25, 5, true},
    {"page up near the top", 30, 4, [](PaneContext& c) { return MovePage(c, -1); }, 1, 1, 0, true},
    {"page up from the last of 30", 30, 30, [](PaneContext& c) { return MovePage(c, -1); }, 20, 15, 5, false},
    {"a row further down", 30, 3, [](PaneContext& c) { MoveToRow(c, 17); return true; }, 17, 17, 0, false},
    {"a row further up, scrolled", 40, 40, [](PaneContext& c) { MoveToRow(c, 2); return true; }, 17, 2, 15, false},
    {"end in a list of 10", 10, 3, End, 10, 10, 0, false},
    {"end in a list of 100", 100, 3, End, 100, 25, 75, false},
    {"home from the end of 100", 100, 100, Home, 1, 1, 0, false},
};

// Each case on a side's list of `entries` entries, the side active and its cursor on the start
// place; then the move, and the cursor's place, row and scrolled-off count after it.
template <typename Entry>
void ExpectStep(const StepCase& tc, ListView<Entry>& list, PaneContext& p) {
  for (uint32_t i = 1; i < tc.startPlace; ++i) ASSERT_TRUE(MoveCursor(p, +1));
  EXPECT_EQ(!tc.move(p), tc.endFound);
  EXPECT_EQ(list.Place(), tc.place);
  EXPECT_EQ(list.cursorRow, tc.row);
  EXPECT_EQ(list.scroll, tc.scroll);
  // The cursor entry is the one at that place.
  uint32_t place = 1;
  for (Entry* e = list.first; e && e != list.cursor; e = e->next) ++place;
  EXPECT_EQ(place, tc.place);
}

void ClearDirectory() {
  for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
}

TEST_F(Navigation, StepsPagesRowsAndEndsOfThePcList) {
  for (const StepCase& tc : kStepCases) {
    SCOPED_TRACE(tc.name);
    ClearDirectory();
    Files(tc.entries - 2);  // "..", the files, C:
    Scan();
    ExpectStep(tc, p.pc.list, p);
  }
}

// The same rules on the image side, for the lists an image holds (at most 64 files).
TEST_F(Navigation, StepsPagesRowsAndEndsOfAnImagesFiles) {
  for (const StepCase& tc : kStepCases) {
    if (tc.entries > 64) continue;
    SCOPED_TRACE(tc.name);
    ClearDirectory();
    Image("IA.ATR", kSingleDensity, std::vector<size_t>(static_cast<size_t>(tc.entries), 10));
    Scan();
    ASSERT_TRUE(IntoImage("IA      .ATR"));
    ASSERT_EQ(p.image.list.count, static_cast<uint32_t>(tc.entries));
    ExpectStep(tc, p.image.list, p);
  }
}

TEST_F(Navigation, ThePaneShowsTheRowsBelowTheScrolledOffEntries) {
  Files(38);
  Scan();
  // The 38 files, ".." and C: make 40 entries, so the last one stands on row 25 with 15 above the
  // pane. With ".." at place 1 and F100 at place 2, F114 is at place 16.
  MoveToLast(p);
  DrawPcPane(p);
  EXPECT_EQ(Text(8, 5, 8), "F114");   // place 16: 15 scrolled off
  EXPECT_EQ(Text(32, 5, 6), "C:");
  EXPECT_EQ(At(5, 32).attr, 0x1D);    // the cursor row, a drive
}

TEST_F(Navigation, HomeAndEndOnAnImageWithoutFiles) {
  EmptyImage("EMPTY.ATR");
  Scan();
  ASSERT_TRUE(IntoImage("EMPTY   .ATR"));
  MoveToFirst(p);
  EXPECT_EQ(p.image.list.cursorRow, 0);
  EXPECT_EQ(p.image.list.cursor, nullptr);
  MoveToLast(p);
  EXPECT_EQ(p.image.list.cursorRow, 0);
  EXPECT_EQ(p.image.list.scroll, 0);
  EXPECT_EQ(p.image.list.cursor, nullptr);
  EXPECT_FALSE(MoveCursor(p, +1));
}

TEST_F(Navigation, TheImageSideCannotBeActivatedBeforeAnImageWasShown) {
  Image("IA.ATR", kSingleDensity, {10});
  Scan();
  DrawPcPane(p);  // the cursor is on "..": no image shown yet
  EXPECT_FALSE(ActivateImageSide(p));
  EXPECT_EQ(p.panes.ActiveSide, kPcSide);
  EXPECT_FALSE(ActivatePcSide(p));  // the PC side has the focus already
}

TEST_F(Navigation, ActivatingTheImageSideBringsThePcCursorBackToTheShownImage) {
  Files(20);
  Image("IA.ATR", kSingleDensity, {10, 20, 30});
  Scan();
  CursorTo("IA      .ATR");
  DrawPcPane(p);
  const uint32_t imagePlace = Place();
  for (int i = 0; i < 5; ++i) MoveCursor(p, -1);
  DrawPcPane(p);
  ASSERT_TRUE(ActivateImageSide(p));
  EXPECT_EQ(Place(), imagePlace);
  EXPECT_EQ(p.pc.list.cursor->name.View(), "IA      .ATR");
  EXPECT_EQ(p.panes.ActiveSide, kImageSide);
  // The PC pane was drawn with the cursor on the image, and the right frame is highlighted.
  EXPECT_EQ(At(5, ScreenRowOfPaneRow(static_cast<int>(p.pc.list.cursorRow))).attr, 0x1C);
  EXPECT_EQ(At(52, 5).attr, colours::kActivePaneFrame);
  EXPECT_EQ(At(1, 5).attr, colours::kPaneFrame);
}

TEST_F(Navigation, TheButtonsFollowEachSwitch) {
  Image("IA.ATR", kSingleDensity, {10});
  // 800 sectors of 128 bytes: more than single density holds.
  for (int i = 0; i < 8; ++i) File("B" + std::to_string(i), 100 * 125);
  Scan();
  for (int i = 0; i < 8; ++i) {
    CursorTo("B" + std::to_string(i));
    ToggleSelection(p);
  }
  ASSERT_EQ(p.pc.PcSelected128, 800u);
  ASSERT_TRUE(IntoImage("IA      .ATR"));
  const uint8_t* b = p.buttons.ButtonStates;
  EXPECT_EQ(b[kExtractButton], kButtonReady);
  EXPECT_EQ(b[kCreateSingleButton], kButtonDisabled);
  EXPECT_EQ(b[kCreateEnhancedButton], kButtonDisabled);
  EXPECT_EQ(b[kCreateDoubleButton], kButtonDisabled);
  ASSERT_TRUE(ActivatePcSide(p));
  EXPECT_EQ(b[kExtractButton], kButtonDisabled);
  EXPECT_EQ(b[kCreateSingleButton], kButtonDisabled);
  EXPECT_EQ(b[kCreateEnhancedButton], kButtonReady);
  EXPECT_EQ(b[kCreateDoubleButton], kButtonReady);
  EXPECT_EQ(At(1, 5).attr, colours::kActivePaneFrame);
  EXPECT_EQ(At(52, 5).attr, colours::kPaneFrame);
}

TEST_F(Navigation, EnterGoesIntoADirectoryAndDotDotComesBackToIt) {
  Files(30);  // listed after the directories
  std::filesystem::create_directory("SUB.DIR");
  std::filesystem::create_directory("ZZZ");
  Files(2, "INNER");
  std::filesystem::rename("INNER100", "SUB.DIR/INNER100");
  std::filesystem::rename("INNER101", "SUB.DIR/INNER101");
  Scan();
  CursorTo("ZZZ");
  EnterItem(p);
  EXPECT_EQ(p.dos.CurrentDirectory().substr(p.dos.CurrentDirectory().rfind('\\') + 1), "ZZZ");
  EXPECT_EQ(Place(), 1u);  // a fresh list, the cursor on its first entry ("..")
  EnterItem(p);           // ".."
  EXPECT_EQ(p.pc.list.cursor->name.View(), "ZZZ");
  CursorTo("SUB     .DIR");
  EnterItem(p);
  EXPECT_NE(Entry("INNER100"), nullptr);
  EnterItem(p);
  EXPECT_EQ(p.pc.list.cursor->name.View(), "SUB     .DIR");  // the padded name is found again
  EXPECT_EQ(Place(), 2u);
}

TEST_F(Navigation, DotDotScrollsTheListToTheDirectoryLeft) {
  for (int i = 0; i < 40; ++i) std::filesystem::create_directory("D" + std::to_string(100 + i));
  Scan();
  CursorTo("D135");
  EnterItem(p);
  EnterItem(p);
  EXPECT_EQ(p.pc.list.cursor->name.View(), "D135");
  EXPECT_EQ(Place(), 37u);
  EXPECT_EQ(p.pc.list.cursorRow, 25u);
  EXPECT_EQ(p.pc.list.scroll, 12u);
}

TEST_F(Navigation, DotDotIntoADirectoryThatIsNotListedLeavesTheCursorOnTheFirstEntry) {
  std::filesystem::create_directory(".hidden");
  Files(3);
  // Starting inside .hidden makes ".." lead to a parent whose list leaves that name out, so there
  // is no entry to go back to.
  ASSERT_EQ(::chdir(".hidden"), 0);
  Scan();
  CursorTo("..");
  EnterItem(p);
  EXPECT_EQ(Place(), 1u);
  EXPECT_NE(Entry("F100"), nullptr);
}

TEST_F(Navigation, EnterOnADriveListsItsCurrentDirectory) {
  Files(3);
  Scan();
  CursorTo("C:");
  const std::string before = p.dos.CurrentDirectory();
  // The drive stands for its current directory, not its root, so the path must not change.
  EnterItem(p);
  EXPECT_EQ(p.dos.CurrentDirectory(), before);
  EXPECT_EQ(Place(), 1u);
  EXPECT_NE(Entry("F100"), nullptr);
}

TEST_F(Navigation, EnterOnAFileMarksItAndASecondEnterUnmarksIt) {
  Files(3);
  Scan();
  CursorTo("F101");
  EnterItem(p);
  EXPECT_EQ(p.pc.list.cursor->selection, 1);
  EXPECT_EQ(p.pc.list.cursor->name.View(), "F101");
  EnterItem(p);
  EXPECT_EQ(p.pc.list.cursor->selection, 0);
  EXPECT_EQ(p.pc.PcSelectedCount, 0);
}

// A directory that went away after the scan (or that may not be entered): the program says so,
// stays where it is and lists the directory again.
TEST_F(Navigation, ADirectoryThatCannotBeEnteredIsReportedAndTheListMadeTrue) {
  std::filesystem::create_directory("GONE");
  Files(2);
  Scan();
  // Removed after the scan, so the list still offers an entry that no longer exists.
  std::filesystem::remove("GONE");
  CursorTo("GONE");
  const std::string before = p.dos.CurrentDirectory();
  std::vector<std::string> shown;
  // The message row is sampled during the timed waits, while the text is on screen; equal
  // neighbours are stored once.
  h.backend.onTimedWait = [&] {
    if (shown.empty() || shown.back() != Text(49, 9, 72)) shown.push_back(Text(49, 9, 72));
  };
  EnterItem(p);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.front().find("CANNOT ENTER DIRECTORY: GONE"), std::string::npos) << shown.front();
  EXPECT_EQ(p.dos.CurrentDirectory(), before);
  EXPECT_EQ(Entry("GONE"), nullptr);
  EXPECT_NE(Entry("F100"), nullptr);
}

TEST_F(Navigation, ADirectoryWithoutPermissionIsReportedToo) {
  std::filesystem::create_directory("LOCKED");
  ASSERT_EQ(::chmod("LOCKED", 0), 0);
  // Permission bits do not stop the superuser, so the attempt runs as an unprivileged user and
  // folds its checks into one result.
  testing::ExpectAsUnprivilegedUser([this] {
    Scan();
    CursorTo("LOCKED");
    bool reported = false;
    h.backend.onTimedWait = [&] { reported |= Text(49, 9, 72).find("CANNOT ENTER DIRECTORY: LOCKED") != std::string::npos; };
    EnterItem(p);
    // Unlike a removed directory, this one still exists, so it stays in the list after the
    // failure.
    return reported && Entry("LOCKED") != nullptr && p.dos.CurrentDirectory().find("LOCKED") == std::string::npos;
  });
  ::chmod("LOCKED", 0700);
}

TEST_F(Navigation, ARescanWhileTheImageSideIsActiveGivesTheFocusBackToThePcSide) {
  Image("IA.ATR", kSingleDensity, {10, 20});
  Scan();
  ASSERT_TRUE(IntoImage("IA      .ATR"));
  Scan();
  EXPECT_EQ(p.panes.ActiveSide, kPcSide);
  EXPECT_FALSE(p.image.ImageShown);
  EXPECT_EQ(p.image.ShownCatalogue, nullptr);
  const uint8_t* b = p.buttons.ButtonStates;
  EXPECT_EQ(b[kExtractButton], kButtonDisabled);
  EXPECT_EQ(b[kCreateSingleButton], kButtonReady);
  EXPECT_EQ(b[kCreateEnhancedButton], kButtonReady);
  EXPECT_EQ(b[kCreateDoubleButton], kButtonReady);
  EXPECT_EQ(At(1, 5).attr, colours::kActivePaneFrame);
  EXPECT_EQ(At(52, 5).attr, colours::kPaneFrame);
}

}  // namespace
}  // namespace orbis
