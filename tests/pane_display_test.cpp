// Drawing the two panes: rows, fields and colours of each kind of entry, the blank rows, the
// thumb, the totals, the image pane following the PC cursor, and image-size files without a
// catalogue.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "atr_builder.h"
#include "pane_fixture.h"

namespace orbis {
namespace {

using testing::PaneFixture;
using PaneDisplay = PaneFixture;

// Columns 56 to 77 of an image row: the 11 name characters, then the sector count at 69 and the
// start sector at 74, right-aligned in 4 columns.
std::string ImageRow(std::string name, int count, int start) {
  name.resize(11, ' ');
  char numbers[16];
  std::snprintf(numbers, sizeof numbers, "  %4d %4d", count, start);
  return name + numbers;
}

TEST_F(PaneDisplay, TenEntriesFillRowsEightToSeventeenAndTheRestIsBlankInWhiteOnBlack) {
  Files(8);  // "..", eight files, C:
  Scan();
  ASSERT_EQ(p.pc.list.count, 10u);
  DrawPcPane(p);
  EXPECT_EQ(p.pc.list.rowsDrawn, 10);
  EXPECT_EQ(Text(8, 5, 6), "..");
  EXPECT_EQ(Text(17, 5, 6), "C:");
  for (int row = 18; row <= 32; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Text(row, 2, 32), std::string(31, ' '));
    for (int column = 2; column <= 32; ++column) EXPECT_EQ(At(column, row).attr, 0x0F);
  }
  EXPECT_EQ(At(1, 18).ch, 0xBA);  // the frame is left as it was
  EXPECT_EQ(At(33, 18).ch, 0xBA);
}

TEST_F(PaneDisplay, EachKindOfEntryHasItsFieldsAndColoursOnOrdinaryAndCursorRows) {
  std::filesystem::create_directory("GAMES");
  File("BIG.ATR", 92176);   // image size, no signature: drawn as an image all the same
  File("NOTE.TXT", 1300);
  Scan();  // "..", GAMES, BIG.ATR, NOTE.TXT, C:
  struct Case {
    const char* name;
    std::string detail;  // columns 18 to 32
    uint8_t ordinary, cursor;
  };
  const Case cases[] = {
      {"GAMES", std::string(" \xAF DIRECTORY \xAE "), 0x0B, 0x1B},
      {"C:", std::string(" \xAF DISKDRIVE \xAE "), 0x0D, 0x1D},
      {"BIG     .ATR", " 92176  738 365", 0x0C, 0x1C},
      {"NOTE    .TXT", "  1300   11   6", 0x0A, 0x1A},
  };
  for (const Case& tc : cases) {
    for (bool onCursor : {false, true}) {
      SCOPED_TRACE(std::string(tc.name) + (onCursor ? " on the cursor row" : ""));
      CursorTo(onCursor ? std::string_view(tc.name) : std::string_view(".."));
      DrawPcPane(p);
      int row = 0;
      for (int r = 8; r <= 12; ++r)
        if (Text(r, 5, 4 + static_cast<int>(std::string(tc.name).size())) == tc.name) row = r;
      ASSERT_NE(row, 0);
      EXPECT_EQ(Text(row, 18, 32), tc.detail);
      EXPECT_EQ(Text(row, 2, 4), "   ");
      for (int column = 2; column <= 4; ++column) EXPECT_EQ(At(column, row).attr, onCursor ? 0x1F : 0x0F);
      for (int column = 5; column <= 32; ++column) EXPECT_EQ(At(column, row).attr, onCursor ? tc.cursor : tc.ordinary);
    }
  }
}

TEST_F(PaneDisplay, ASelectionNumberStandsInColumnsTwoAndThree) {
  Files(10);
  Scan();
  CursorTo("F100");
  for (int i = 0; i < 7; ++i) {
    ToggleSelection(p);
    MoveCursor(p, +1);
  }
  MoveToFirst(p);
  DrawPcPane(p);
  EXPECT_EQ(Text(15, 2, 4), " 7 ");  // F106 on pane row 8, marked seventh
  EXPECT_EQ(Text(16, 2, 4), "   ");
  EXPECT_EQ(Text(9, 2, 4), " 1 ");
}

TEST_F(PaneDisplay, TheThumbFollowsTheCursorsPlaceInTheWholeList) {
  struct Case {
    int files;
    uint32_t place;
    int row;
  };
  // "..", the files and C: make files + 2 entries.
  const Case cases[] = {{98, 1, 8}, {98, 50, 18}, {98, 100, 30}, {298, 300, 30}, {0, 1, 8}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.files + 2) + " entries, place " + std::to_string(tc.place));
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
    Files(tc.files);
    Scan();
    MoveToFirst(p);
    for (uint32_t i = 1; i < tc.place; ++i) MoveCursor(p, +1);
    ASSERT_EQ(Place(), tc.place);
    DrawPcPane(p);
    for (int row = 8; row <= 30; ++row) {
      EXPECT_EQ(At(34, row).ch, row == tc.row ? 0xFE : 0xB2) << row;
      EXPECT_EQ(At(34, row).attr, row == tc.row ? 0x4E : 0x76) << row;
    }
    EXPECT_EQ(p.pc.list.thumb, tc.row - 8);
  }
}

TEST_F(PaneDisplay, TheImagePaneFollowsThePcCursorAndAChangeOfImageClearsTheSelection) {
  Image("IA.ATR", kSingleDensity, {100, 300, 5000});
  Image("IB.ATR", kDoubleDensity, {10, 20});
  File("PLAIN", 5);
  Scan();
  CursorTo("IA      .ATR");
  DrawPcPane(p);
  ASSERT_TRUE(p.image.ImageShown);
  EXPECT_EQ(Text(4, 55, 77), " IA      .ATR (SINGLE) ");
  EXPECT_EQ(Text(8, 56, 77), ImageRow("A0", 1, 4));
  EXPECT_EQ(Text(9, 56, 77), ImageRow("A1", 3, 5));
  EXPECT_EQ(Text(10, 56, 77), ImageRow("A2", 40, 8));
  // Mark two files of A on the image side.
  ASSERT_TRUE(ActivateImageSide(p));
  ToggleSelection(p);
  MoveCursor(p, +1);
  MoveCursor(p, +1);
  ToggleSelection(p);
  DrawImagePane(p);
  EXPECT_EQ(Text(8, 53, 55), " 1 ");
  EXPECT_EQ(Text(10, 53, 55), " 2 ");
  EXPECT_EQ(Text(39, 72, 74), "2  ");
  EXPECT_EQ(Text(40, 72, 77), "5248  ");  // (1 + 40) sectors of 128 bytes
  ASSERT_TRUE(ActivatePcSide(p));

  // Onto a plain file: the image pane stays as it is.
  CursorTo("PLAIN");
  DrawPcPane(p);
  EXPECT_EQ(Text(4, 55, 77), " IA      .ATR (SINGLE) ");
  EXPECT_EQ(p.image.ImageSelectedCount, 2);

  // Onto B: A's marks go, B's first file has the cursor, nothing is selected.
  CursorTo("IB      .ATR");
  DrawPcPane(p);
  EXPECT_EQ(Text(4, 55, 77), " IB      .ATR (DOUBLE) ");
  EXPECT_EQ(p.image.ImageSelectedCount, 0);
  EXPECT_EQ(p.image.ImageSelectedBytes, 0u);
  EXPECT_EQ(p.image.list.cursorRow, 1);
  EXPECT_EQ(p.image.list.cursor, p.image.ShownCatalogue->first);
  EXPECT_EQ(Text(39, 72, 74), "0  ");
  EXPECT_EQ(Text(40, 72, 77), "0     ");
  for (int row = 10; row <= 32; ++row) EXPECT_EQ(Text(row, 53, 77), std::string(25, ' ')) << row;

  // Back onto A: shown with no selection.
  CursorTo("IA      .ATR");
  DrawPcPane(p);
  EXPECT_EQ(p.image.ImageSelectedCount, 0);
  EXPECT_EQ(Text(8, 53, 55), "   ");
  EXPECT_EQ(Text(10, 53, 55), "   ");
  for (const AtariEntry* e = p.image.ShownCatalogue->first; e; e = e->next) EXPECT_EQ(e->selection, 0);
}

TEST_F(PaneDisplay, TheCursorRowOfTheImagePaneIsHighlightedWhicheverSideIsActive) {
  Image("IA.ATR", kSingleDensity, {100, 300});
  Scan();
  CursorTo("IA      .ATR");
  DrawPcPane(p);
  for (int column = 56; column <= 77; ++column) EXPECT_EQ(At(column, 8).attr, 0x1A) << column;
  for (int column = 56; column <= 77; ++column) EXPECT_EQ(At(column, 9).attr, 0x0A) << column;
  EXPECT_EQ(At(53, 8).attr, 0x1F);
}

TEST_F(PaneDisplay, AnEmptyImageHighlightsNoRowAndShowsItsCounts) {
  EmptyImage("EMPTY.ATR");
  Scan();
  CursorTo("EMPTY   .ATR");
  DrawPcPane(p);
  EXPECT_EQ(p.image.list.cursorRow, 0);
  EXPECT_EQ(p.image.list.rowsDrawn, 0);
  for (int row = 8; row <= 32; ++row)
    for (int column = 53; column <= 77; ++column) ASSERT_EQ(At(column, row).attr, 0x0F) << column << "," << row;
  EXPECT_EQ(At(79, 8).ch, 0xFE);
  EXPECT_EQ(Text(35, 58, 74), "FILES LISTED: 0  ");
  EXPECT_EQ(Text(36, 72, 75), "0   ");
  EXPECT_EQ(Text(37, 72, 77), "708   ");
}

TEST_F(PaneDisplay, TheTitleOfAnEnhancedImageStartsAtColumn54) {
  Image("ENH.ATR", kEnhancedDensity, {10});
  Image("SGL.ATR", kSingleDensity, {10});
  Scan();
  CursorTo("ENH     .ATR");
  DrawPcPane(p);
  EXPECT_EQ(Text(4, 54, 78), " ENH     .ATR (ENHANCED) ");
  EXPECT_EQ(At(54, 4).attr, 0x71);
  EXPECT_EQ(Text(36, 72, 75), "1   ");    // sectors used
  EXPECT_EQ(Text(37, 72, 77), "1010  "); // free: 1,011 - 1
  CursorTo("SGL     .ATR");
  DrawPcPane(p);
  EXPECT_EQ(Text(4, 54, 78), "  SGL     .ATR (SINGLE)  ");
}

TEST_F(PaneDisplay, ABytesTotalThatShrinksLeavesNoStaleDigits) {
  Image("BIG.ATR", kDoubleDensity, {178000, 10});
  Scan();
  ASSERT_TRUE(IntoImage("BIG     .ATR"));
  ToggleSelection(p);
  DrawImagePane(p);
  EXPECT_EQ(Text(40, 72, 77), "180224");  // 704 sectors of 256 bytes
  ToggleSelection(p);
  MoveCursor(p, +1);
  ToggleSelection(p);
  DrawImagePane(p);
  EXPECT_EQ(Text(40, 72, 77), "256   ");
}

TEST_F(PaneDisplay, TotalsOfThePcSideLeaveNoStaleDigitsEither) {
  Files(12);
  Scan();
  DrawPcPane(p);
  EXPECT_EQ(Text(35, 22, 27), "12    ");
  EXPECT_EQ(Text(36, 22, 34), "120          ");
  for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
  Files(3);
  Scan();
  DrawPcPane(p);
  EXPECT_EQ(Text(35, 22, 27), "3     ");
  EXPECT_EQ(Text(36, 22, 34), "30           ");
}

// An image-size file that holds no readable catalogue: the pane keeps nothing of the image shown
// before, says so in its title, and the image side cannot be activated.
TEST_F(PaneDisplay, AnImageSizeFileWithoutACatalogueBlanksTheImagePane) {
  Image("GOOD.ATR", kEnhancedDensity, {100, 200, 300});
  File("JUNK.ATR", 143376);
  Scan();
  ASSERT_TRUE(IntoImage("GOOD    .ATR"));
  ToggleSelection(p);
  ASSERT_TRUE(ActivatePcSide(p));
  CursorTo("JUNK    .ATR");
  DrawPcPane(p);
  EXPECT_FALSE(p.image.ImageShown);
  EXPECT_EQ(p.image.ShownCatalogue, nullptr);
  EXPECT_EQ(p.image.ImageSelectedCount, 0);
  for (const AtariEntry* e = Entry("GOOD    .ATR")->catalogue->first; e; e = e->next) EXPECT_EQ(e->selection, 0);
  const std::string title = Text(4, 54, 78);
  EXPECT_EQ(title, " JUNK    .ATR (INVALID)  ");
  for (int row = 8; row <= 32; ++row) EXPECT_EQ(Text(row, 53, 77), std::string(25, ' ')) << row;
  for (int row : {35, 36, 37, 39, 40}) EXPECT_EQ(Text(row, 72, 77), std::string(6, ' ')) << row;
  for (int row = 8; row <= 30; ++row) EXPECT_EQ(At(79, row).ch, 0xB2) << row;
  EXPECT_FALSE(ActivateImageSide(p));
  EXPECT_EQ(p.panes.ActiveSide, kPcSide);
  // Back on a good image, the side can be activated again.
  CursorTo("GOOD    .ATR");
  DrawPcPane(p);
  EXPECT_TRUE(ActivateImageSide(p));
}

// The title that names a file without a catalogue belongs to the list it came from: a scan (R,
// or a change of directory) takes it away with the list.
TEST_F(PaneDisplay, AScanBlanksTheTitleOfAFileWithoutACatalogue) {
  File("JUNK.ATR", 92176);
  Scan();
  CursorTo("JUNK    .ATR");
  DrawPcPane(p);
  ASSERT_EQ(Text(4, 54, 78), " JUNK    .ATR (INVALID)  ");
  Scan();
  DrawPcPane(p);
  EXPECT_EQ(Text(4, 54, 78), std::string(25, ' '));
  EXPECT_EQ(At(55, 4).attr, 0x72);
}

TEST_F(PaneDisplay, ImageTitleOfAShortNameLeavesNothingOfALongerOne) {
  Image("LONGNAME.ATR", kEnhancedDensity, {10});
  Image("DISK", kSingleDensity, {10});  // no extension: a shorter title
  Scan();
  CursorTo("LONGNAME.ATR");
  DrawPcPane(p);
  CursorTo("DISK");
  DrawPcPane(p);
  EXPECT_EQ(Text(4, 54, 78), " " + std::string(" DISK (SINGLE) ") + std::string(9, ' '));
}

// Numbers from a crafted image may be as wide as their fields allow: they stay inside the pane
// and the totals' area, and a narrower value of the next image leaves none of their digits.
TEST_F(PaneDisplay, WideNumbersOfACraftedImageStayInTheirFieldsAndLeaveNoDigits) {
  Image("WIDE.ATR", kSingleDensity, {100, 100});
  std::vector<uint8_t> bytes = imagetest::ReadHostFile("WIDE.ATR");
  const DensityLayout& l = LayoutOf(kSingleDensity);
  const size_t entry = DirectoryEntryRecord(l, 1) * kRecordSize;
  for (int i = 1; i <= 4; ++i) bytes[entry + i] = 0xFF;  // 65535 sectors from sector 65535
  const size_t vtoc = l.vtocRecord * kRecordSize;
  bytes[vtoc + 1] = 0;  // total 0, free 32768: -32768 used
  bytes[vtoc + 2] = 0;
  bytes[vtoc + 3] = 0;
  bytes[vtoc + 4] = 0x80;
  imagetest::WriteHostFile("WIDE.ATR", bytes);
  Image("SMALL.ATR", kSingleDensity, {10});
  Scan();
  CursorTo("SMALL   .ATR");
  DrawPcPane(p);
  CursorTo("WIDE    .ATR");
  DrawPcPane(p);
  EXPECT_EQ(Text(9, 56, 77), ImageRow("A1", 0, 0).substr(0, 11) + " 6553565535");
  EXPECT_EQ(At(78, 9).ch, 0xBA);  // the frame line beside the list
  EXPECT_EQ(Text(36, 72, 80), "-32768   ");
  EXPECT_EQ(Text(37, 72, 80), "32768    ");
  ASSERT_TRUE(ActivateImageSide(p));
  MoveCursor(p, +1);
  ToggleSelection(p);
  DrawImagePane(p);
  EXPECT_EQ(Text(40, 72, 80), "8388480  ");  // 65535 sectors of 128 bytes
  ASSERT_TRUE(ActivatePcSide(p));
  CursorTo("SMALL   .ATR");
  DrawPcPane(p);
  EXPECT_EQ(Text(36, 72, 80), "1        ");
  EXPECT_EQ(Text(37, 72, 80), "707      ");
  EXPECT_EQ(Text(40, 72, 80), "0        ");
  EXPECT_EQ(Text(9, 53, 77), std::string(25, ' '));
  EXPECT_EQ(At(78, 9).ch, 0xBA);
  Scan();
  EXPECT_EQ(Text(36, 72, 80), std::string(9, ' '));  // a scan leaves none of the totals
}

TEST_F(PaneDisplay, ATotalTooWideForItsCellsShowsAsStars) {
  // 64 entries of 65535 sectors of 256 bytes: over 10^9 bytes (double density of 128-byte boot
  // sectors, whose catalogue is read without its chains).
  testing::atr::Builder b(testing::atr::kCommonDouble, testing::atr::System::kMyDos);
  for (int i = 0; i < 64; ++i) b.Entry(361, i, 0x42, "BIG        ", 0xFFFF, 4);
  imagetest::WriteHostFile("HUGE.ATR", b.Finish());
  Scan();
  ASSERT_TRUE(IntoImage("HUGE    .ATR"));
  SelectAll(p);
  DrawImagePane(p);
  EXPECT_EQ(p.image.ImageSelectedBytes, 64u * 65535u * 256u);
  EXPECT_EQ(Text(40, 72, 80), std::string(9, '*'));
  EXPECT_EQ(Text(41, 1, 80), std::string(80, ' '));  // nothing wrapped onto the next row
}

}  // namespace
}  // namespace orbis
