// The images people have, on the screen: 183,952- and 133,136-byte images (DOS 2, DOS 2.5 and
// MyDOS, built here byte by byte as other tools write them) and the older 184,336-byte placement
// are listed as images, shown in the image pane with the density in the title, and extracted
// byte for byte; an image without a DOS 2 or MyDOS file system, or whose chains fit no
// placement, says why in its title; a MyDOS sub-directory is listed and never marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atr_builder.h"
#include "pane_fixture.h"
#include "screen/colours.h"
#include "screen/status_line.h"
#include "shell/image_commands.h"

namespace orbis {
namespace {

using namespace imagetest;
namespace atr = testing::atr;

struct Named {
  std::string name;  // as extracted
  std::vector<uint8_t> bytes;
};

struct ImageLayoutsOnScreen : testing::PaneFixture {
  void Scan() {
    PaneFixture::Scan();
    ClearStatusLine(p);
  }
  // The PC cursor onto `name`, its image shown and the image side active.
  void Show(std::string_view name) {
    if (p.panes.ActiveSide == kImageSide) ActivatePcSide(p);
    CursorTo(name);
    DrawPcPane(p);
  }
  // Every entry of the shown image marked and extracted; the files' bytes as they came out.
  void ExtractAll(const std::vector<Named>& expected) {
    if (p.panes.ActiveSide != kImageSide) {
      ASSERT_TRUE(ActivateImageSide(p));
    }
    SelectAll(p);
    ASSERT_TRUE(ExtractFiles(p));
    for (const Named& f : expected) EXPECT_EQ(ReadHostFile(f.name), f.bytes) << f.name;
    for (const Named& f : expected) std::remove(f.name.c_str());
  }
};

// A DOS 2.5 disk of 1,040 sectors: a file below sector 720 and one (flags 0x03) above it.
std::vector<uint8_t> Dos25Disk(std::vector<Named>& files) {
  atr::Builder b(atr::kDriveEnhanced, atr::System::kDos25);
  files = {{"LOW.BIN", PatternBytes(300)}, {"HIGH.DAT", PatternBytes(125 * 4 + 9, 1)}};
  b.File(361, 0, "LOW     BIN", 0x42, atr::Run(4, 6), files[0].bytes);
  b.File(361, 1, "HIGH    DAT", 0x03, {718, 719, 721, 900, 1023}, files[1].bytes);
  return b.Finish();
}

TEST_F(ImageLayoutsOnScreen, TheCommonSizesAreImagesShownAndExtractedByteForByte) {
  std::vector<Named> dos25;
  WriteHostFile("E25.ATR", Dos25Disk(dos25));
  atr::Builder mydos(atr::kDriveEnhanced, atr::System::kMyDos);
  const std::vector<Named> mydosFiles = {{"TOP.DAT", PatternBytes(125 * 3 + 1, 2)}};
  mydos.File(361, 0, "TOP     DAT", 0x46, {1023, 1024, 1039, 1040}, mydosFiles[0].bytes);  // 16-bit links
  WriteHostFile("EMY.ATR", mydos.Finish());
  atr::Builder dd(atr::kCommonDouble, atr::System::kDos2);
  const std::vector<Named> ddFiles = {{"A.BIN", PatternBytes(600, 3)}, {"B.BIN", PatternBytes(253 * 3, 4)}};
  dd.File(361, 0, "A       BIN", 0x42, atr::Run(4, 6), ddFiles[0].bytes);
  dd.File(361, 1, "B       BIN", 0x42, {358, 359, 369}, ddFiles[1].bytes);
  WriteHostFile("DD.ATR", dd.Finish());
  atr::Builder old(atr::kOlderDouble, atr::System::kMyDos);
  const std::vector<Named> oldFiles = {{"OLD.BIN", PatternBytes(1000, 5)}, {"LAST.BIN", PatternBytes(40, 6)}};
  old.File(361, 0, "OLD     BIN", 0x42, atr::Run(4, 7), oldFiles[0].bytes);
  old.File(361, 1, "LAST    BIN", 0x42, {720}, oldFiles[1].bytes);
  WriteHostFile("OLD.ATR", old.Finish());
  Scan();
  EXPECT_EQ(p.pc.ImagesFound, 4u);
  struct Expected {
    const char* name;
    std::string title;
    int column;
    uint32_t used, free;
    const std::vector<Named>* files;
  };
  const std::vector<Expected> images = {
      {"DD      .ATR", " DD      .ATR (DOUBLE) ", 55, 6, 701, &ddFiles},
      {"E25     .ATR", " E25     .ATR (ENHANCED) ", 54, 8, 1002, &dos25},  // the second VTOC's free sectors too
      {"EMY     .ATR", " EMY     .ATR (ENHANCED) ", 54, 4, 1023, &mydosFiles},
      {"OLD     .ATR", " OLD     .ATR (DOUBLE) ", 55, 5, 703, &oldFiles},
  };
  for (const Expected& e : images) {
    SCOPED_TRACE(e.name);
    ASSERT_NE(Entry(e.name), nullptr);
    EXPECT_TRUE(Entry(e.name)->attr & AttrImage);
    Show(e.name);
    ASSERT_TRUE(p.image.ImageShown);
    EXPECT_EQ(Text(4, e.column, e.column + static_cast<int>(e.title.size()) - 1), e.title);
    EXPECT_EQ(Text(36, 72, 77), (std::to_string(e.used) + "      ").substr(0, 6));
    EXPECT_EQ(Text(37, 72, 77), (std::to_string(e.free) + "      ").substr(0, 6));
    EXPECT_EQ(p.image.list.count, e.files->size());
    ExtractAll(*e.files);
  }
}

TEST_F(ImageLayoutsOnScreen, AnImageWithoutADosFileSystemSaysWhyInItsTitle) {
  WriteHostFile("SPARTA.ATR", atr::SpartaDosImage(atr::kSingle));
  std::vector<uint8_t> blank(kDriveEnhancedImageSize);
  blank[0] = 0x96;
  blank[1] = 0x02;
  WriteHostFile("BLANK.ATR", blank);
  atr::Builder none(atr::kDouble, atr::System::kMyDos);  // entries whose chains fit no placement
  for (int i = 0; i < 3; ++i) none.Entry(361, i, 0x42, "F" + std::to_string(i) + "      BIN", 3, static_cast<uint16_t>(10 + 7 * i));
  WriteHostFile("NONE.ATR", none.Finish());
  WriteHostFile("SD.ATR", atr::SpartaDosImage(atr::kSingle));
  Scan();
  EXPECT_EQ(p.pc.ImagesFound, 0u);
  const std::vector<std::pair<const char*, std::string>> titles = {
      {"SPARTA  .ATR", " SPARTA  .ATR (SPARTADOS)"},  // the word fits without the closing blank
      {"SD      .ATR", " SD      .ATR (SPARTADOS)"},
      {"BLANK   .ATR", " BLANK   .ATR (NON-DOS)  "},
      {"NONE    .ATR", " NONE    .ATR (DAMAGED)  "},
  };
  for (const auto& [name, title] : titles) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Entry(name)->attr & AttrImage);
    Show(name);
    EXPECT_FALSE(p.image.ImageShown);
    EXPECT_EQ(Text(4, 54, 78), title);
    EXPECT_FALSE(ActivateImageSide(p));
  }
}

TEST_F(ImageLayoutsOnScreen, ASubdirectoryIsListedInTheDirectoryColourAndNeverMarked) {
  atr::Builder b(atr::kSingle, atr::System::kMyDos);
  const std::vector<Named> files = {{"A.BIN", PatternBytes(200)}, {"Z.BIN", PatternBytes(20, 1)}};
  b.File(361, 0, "A       BIN", 0x42, atr::Run(4, 5), files[0].bytes);
  b.Subdirectory(361, 1, "GAMES      ", 20);
  b.File(20, 0, "PAC     COM", 0x42, {30}, PatternBytes(90, 2));
  b.File(361, 2, "Z       BIN", 0x42, {6}, files[1].bytes);
  WriteHostFile("SUBS.ATR", b.Finish());
  Scan();
  Show("SUBS    .ATR");
  ASSERT_EQ(p.image.list.count, 3);
  EXPECT_EQ(Text(9, 56, 77), "GAMES       \xAF SUBDIR \xAE");
  EXPECT_EQ(At(56, 9).attr, colours::kDirectoryRow.ordinary);
  EXPECT_EQ(At(72, 9).attr, colours::kDirectoryRow.ordinary);
  EXPECT_EQ(Text(10, 56, 77), "Z       BIN     1    6");
  ASSERT_TRUE(ActivateImageSide(p));
  MoveCursor(p, +1);  // onto GAMES
  DrawImagePane(p);
  EXPECT_EQ(At(56, 9).attr, colours::kDirectoryRow.cursor);
  EnterItem(p);  // does nothing
  EXPECT_EQ(p.image.list.cursor->selection, 0);
  EXPECT_EQ(p.image.ImageSelectedCount, 0);
  ExtractAll(files);  // SELECT ALL marks the files only
  EXPECT_EQ(p.image.ImageSelectedCount, 2);
  EXPECT_FALSE(std::filesystem::exists("GAMES"));
  EXPECT_FALSE(std::filesystem::exists("PAC.COM"));
}

// With the common layouts CREATE DOUBLE writes 183,952 bytes and CREATE ENHANCED 133,136 (DOS
// 2.5's second VTOC), and CREATE ENHANCED is ready while the marks fit that layout's 1,010 sectors.
TEST_F(ImageLayoutsOnScreen, WithTheCommonLayoutsCreateWritesWhatOtherToolsRead) {
  p.buttons.CommonLayouts = true;
  File("A.BIN", 125 * 700);
  File("B.BIN", 125 * 310);
  File("C.BIN", 1);
  Scan();
  for (const char* name : {"A       .BIN", "B       .BIN"}) {
    CursorTo(name);
    ToggleSelection(p);
  }
  EXPECT_EQ(p.pc.PcSelected128, 1010u);
  EXPECT_EQ(p.buttons.ButtonStates[kCreateEnhancedButton], kButtonReady);
  CursorTo("C       .BIN");
  ToggleSelection(p);
  EXPECT_EQ(p.buttons.ButtonStates[kCreateEnhancedButton], kButtonDisabled);
  ToggleSelection(p);
  ASSERT_TRUE(CreateImage(p, kEnhancedDensity));
  std::vector<uint8_t> enhanced = ReadHostFile("IMAGE.ATR");
  ASSERT_EQ(enhanced.size(), static_cast<size_t>(kDriveEnhancedImageSize));
  std::vector<atr::Listed> listed = atr::ListTree(enhanced, atr::kDriveEnhanced);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].flags, 0x42);
  EXPECT_EQ(listed[1].flags, 0x03);  // above sector 719: DOS 2.5's own flags
  EXPECT_EQ(listed[1].data, PatternBytes(125 * 310));
  const uint8_t* second = enhanced.data() + atr::SectorAt(atr::kDriveEnhanced, 1024);
  EXPECT_EQ(second[122] | second[123] << 8, 0);  // all 303 sectors above 720 in use
  p.buttons.ImageFileName = "DD      .ATR";
  ASSERT_TRUE(CreateImage(p, kDoubleDensity));
  std::vector<uint8_t> dd = ReadHostFile("DD.ATR");
  ASSERT_EQ(dd.size(), static_cast<size_t>(kShortBootDoubleImageSize));
  listed = atr::ListTree(dd, atr::kCommonDouble);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].data, PatternBytes(125 * 700));
  Scan();
  Show("DD      .ATR");
  EXPECT_EQ(Text(4, 55, 77), " DD      .ATR (DOUBLE) ");
  Show("IMAGE   .ATR");
  EXPECT_EQ(Text(4, 54, 78), " IMAGE   .ATR (ENHANCED) ");
  EXPECT_EQ(p.image.list.count, 2);
}

}  // namespace
}  // namespace orbis
