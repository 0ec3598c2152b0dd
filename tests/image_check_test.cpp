// orbisdisk-image check: the images of other tools, from the shared fixtures and built here (clean
// or notes only, but for the image whose VTOC free count was never lowered), every image create
// writes in all three densities (clean), and a table of damaged images, each with one fault that
// check reports (status 1).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "atr_builder.h"
#include "image/atr_format.h"
#include "image/image_check.h"
#include "image/loaded_image.h"
#include "image_test_support.h"
#include "other_tools_images.h"
#include "tool_run.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
using namespace imagetest;
using testing::RunTool;
using testing::ToolRun;

// Matches are counted even where they overlap, since each search resumes one character after the
// last hit. The result is 0 when the text is absent.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The expected status doubles as the expected number of problem lines, so an image listed with
// status 1 must show exactly one problem and one with status 0 none. The texts in checkLines may
// stand anywhere in the output.
void ExpectChecked(const OtherToolImage& e, const std::string& image) {
  ToolRun r = RunTool({"check", image});
  EXPECT_EQ(r.status, e.checkStatus) << r.out;
  for (const std::string& line : e.checkLines) EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "problem: "), e.checkStatus) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(ImageCheck, TheFixtures) {
  fs::path folder = ORBIS_SHARED_FIXTURES;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "fixture folder " << folder << " is absent";
  for (const OtherToolImage& e : OtherToolImages()) {
    SCOPED_TRACE(e.fixture);
    ExpectChecked(e, (folder / e.fixture).string());
  }
}

TEST(ImageCheck, TheImagesOfOtherToolsBuiltHere) {
  for (const OtherToolImage& e : OtherToolImages()) {
    SCOPED_TRACE(e.fixture);
    ScratchDir dir;
    WriteHostFile(e.fixture, BuiltImage(e));
    ExpectChecked(e, e.fixture);
  }
}

// The selections create is checked with: counts of 125 or 253 bytes, a file ending in the last
// sector before the system area, full images, empty files, 64 files.
std::vector<std::vector<size_t>> Selections(Density d) {
  const DensityLayout& l = LayoutOf(d);
  const size_t data = static_cast<size_t>(l.dataBytes);
  // Both end sectors count, hence the + 1. The product is the length of a file that starts in the
  // first data sector and fills the last one before the system area.
  const size_t beforeSystem = (l.lastBeforeSystem - kFirstDataSector + 1) * data;
  std::vector<size_t> sixtyFour(64, 7);
  sixtyFour[10] = 0;
  // Files are laid one after another, so in the fifth selection the second file takes the last
  // sector before the system area and the third has to start beyond it. In the seventh, the four
  // files fill the image to its last linkable sector if the empty file takes a sector too:
  // capacity - 3, then 1, 1 and 1.
  return {
      {1},
      {0},
      {data, data + 1, 250, 0, 3000},
      {beforeSystem},
      {beforeSystem - data, data, data},
      {static_cast<size_t>(l.linkableCapacity) * data},
      {static_cast<size_t>(l.linkableCapacity - 3) * data, 0, 1, data},
      sixtyFour,
  };
}

TEST(ImageCheck, EveryImageCreateWritesChecksClean) {
  ScratchDir dir;
  for (Density d : {kSingleDensity, kEnhancedDensity, kDoubleDensity}) {
    int n = 0;
    for (const std::vector<size_t>& sizes : Selections(d)) {
      // The trace reads n before the image name below increments it, so the selection number in a
      // failure message is also the number in the C<n>.ATR name.
      SCOPED_TRACE("density " + std::to_string(d) + ", selection " + std::to_string(n));
      std::vector<std::string> args = {"create", "-d", d == kSingleDensity ? "single" : d == kEnhancedDensity ? "enhanced" : "double",
                                       "C" + std::to_string(n++) + ".ATR"};
      for (size_t i = 0; i < sizes.size(); ++i) {
        std::string name = "F" + std::to_string(i) + ".BIN";
        WriteHostFile(name, PatternBytes(sizes[i], static_cast<unsigned>(i)));
        args.push_back(name);
      }
      ToolRun c = RunTool(args);
      ASSERT_EQ(c.status, 0) << c.err;
      // args[3] is the image name, after "create", "-d" and the density.
      ToolRun r = RunTool({"check", args[3]});
      EXPECT_EQ(r.status, 0) << r.out;
      // Notes leave the status at 0, so the status alone would not show that the image is free of
      // them.
      EXPECT_EQ(Count(r.out, "problem: ") + Count(r.out, "note: "), 0) << r.out;
      // And the engine's own view agrees with the lengths written.
      LoadedImage image;
      ASSERT_EQ(LoadImageBytes(ReadHostFile(args[3]), image).status, LoadStatus::kLoaded);
      EXPECT_EQ(image.files.size(), sizes.size());
    }
  }
}

// Sector n of a single-density image as bytes of the file.
uint8_t* At(std::vector<uint8_t>& image, uint32_t sector, int byte) {
  // Bytes 125 to 127 end a 128-byte sector. Byte 125 holds the file number times 4 plus the top
  // two bits of the next sector's number, byte 126 the low eight bits of that number, byte 127 the
  // count of data bytes. The pointer is good only until the vector is resized, and nothing checks
  // that the sector lies inside the image.
  return image.data() + ByteOfSector(LayoutOf(kSingleDensity), sector) + static_cast<size_t>(byte);
}
// Index counts from 0 through the whole directory. In the entry, byte 0 holds the flags, bytes 1
// and 2 the sector count, bytes 3 and 4 the first sector, and bytes 5 to 15 the name, padded with
// spaces to 8 + 3.
uint8_t* Entry(std::vector<uint8_t>& image, int index) {
  return image.data() + static_cast<size_t>(DirectoryEntryRecord(LayoutOf(kSingleDensity), index)) * kRecordSize;
}
// Byte 0 is the code, bytes 1 and 2 the total of sectors, bytes 3 and 4 the free count. In the
// bitmap a set bit means a free sector.
uint8_t* Vtoc(std::vector<uint8_t>& image) { return image.data() + ByteOfSector(LayoutOf(kSingleDensity), 360); }
// The word is stored low byte first, and going through an int carries between the bytes: FF 02
// (767) plus 1 becomes 00 03 (768). A result outside 0 to 65535 wraps.
void AddToWord(uint8_t* at, int delta) {
  int v = (at[0] | at[1] << 8) + delta;
  at[0] = static_cast<uint8_t>(v & 0xFF);
  at[1] = static_cast<uint8_t>(v >> 8);
}

TEST(ImageCheck, EachDamageIsReported) {
  ScratchDir dir;
  // Three files: A in sectors 4 to 6, B in 7 and 8, C in 9; free from 10.
  WriteHostFile("A.BIN", PatternBytes(300));
  // At 125 data bytes a sector, 300 bytes take three sectors, 200 take two and 20 take one. That
  // leaves 708 - 6 = 702 free, the number the damages below start from.
  WriteHostFile("B.BIN", PatternBytes(200));
  WriteHostFile("C.BIN", PatternBytes(20));
  // No density is given, and the helpers above compute their offsets for single density, so the
  // damages land where intended only while that is the default of create.
  ASSERT_EQ(RunTool({"create", "GOOD.ATR", "A.BIN", "B.BIN", "C.BIN"}).status, 0);
  const std::vector<uint8_t> good = ReadHostFile("GOOD.ATR");
  ASSERT_EQ(RunTool({"check", "GOOD.ATR"}).status, 0);
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
    // This is the text right after "problem: ". The beginning of the line is enough, as in "the
    // header gives".
    std::string problem;
    int problems;  // lines of "problem:"
  };
  // A damage is meant to break one rule only, so those that flip a bitmap bit also move the free
  // count by one; otherwise the count would disagree as well. The link to sector 800 is 3 * 256 +
  // 0x20, with the 3 in the low bits of byte 125 and the 0x20 in byte 126.
  const std::vector<Damage> damages = {
      {"a chain that loops", [](auto& im) { *At(im, 5, 126) = 4; }, "A.BIN: the sector chain loops at sector 4", 1},
      {"a chain that leaves the image", [](auto& im) { *At(im, 8, 125) |= 3; *At(im, 8, 126) = 0x20; },
       "B.BIN: the sector chain names sector 800, which is not in the image", 1},
      {"a count past the data area", [](auto& im) { *At(im, 9, 127) = 126; },
       "C.BIN: sector 9 holds a byte count larger than its data area", 1},
      {"a sector count that disagrees", [](auto& im) { Entry(im, 1)[1] = 3; },
       "B.BIN: its entry counts 3 sectors; its chain has 2", 1},
      {"a file number that disagrees", [](auto& im) { *At(im, 7, 125) = static_cast<uint8_t>(5 << 2 | (*At(im, 7, 125) & 3)); },
       "B.BIN: sector 7 carries file number 5, its entry is number 1", 1},
      {"a chain that crosses another", [](auto& im) { Entry(im, 2)[3] = 8; Entry(im, 2)[1] = 1; },
       "C.BIN and B.BIN both use sector 8", 2},  // and sector 8 carries B's file number
      {"a sector in use marked free", [](auto& im) { Vtoc(im)[BitmapByte(5)] |= BitmapMask(5); AddToWord(Vtoc(im) + 3, 1); },
       "sector 5 in use by A.BIN but marked free", 1},
      {"a free sector marked in use", [](auto& im) { Vtoc(im)[BitmapByte(600)] &= static_cast<uint8_t>(~BitmapMask(600)); AddToWord(Vtoc(im) + 3, -1); },
       "sector 600 marked in use, but no file uses them", 1},
      {"a free count that disagrees with the bitmap", [](auto& im) { AddToWord(Vtoc(im) + 3, 1); },
       "the VTOC counts 703 free sectors; its bitmap marks 702", 1},
      {"a total that is not the layout's", [](auto& im) { AddToWord(Vtoc(im) + 1, -8); },
       "the VTOC counts 700 sectors; this layout has 708 data sectors", 1},
      {"a system sector marked free", [](auto& im) { Vtoc(im)[BitmapByte(362)] |= BitmapMask(362); AddToWord(Vtoc(im) + 3, 1); },
       "sector 362 marked free, though not data sectors", 1},
      {"a VTOC code of another system", [](auto& im) { Vtoc(im)[0] = 5; }, "the VTOC code is 5; this layout has 2", 1},
      {"a header of the wrong size", [](auto& im) { im[2] = 0x70; }, "the header gives", 1},
      {"a header of 256-byte sectors", [](auto& im) { im[4] = 0; im[5] = 1; },
       "the header gives sectors of 256 bytes; an image of this size has 128-byte sectors", 1},
      {"no signature", [](auto& im) { im[0] = 0; }, "the header does not begin with the ATR signature", 1},
      {"a name that cannot be extracted", [](auto& im) { Entry(im, 2)[6] = '/'; },
       "\"C/      .BIN\": not a valid 8.3 name, so it cannot be extracted", 1},
      {"two entries of one name", [](auto& im) { std::memcpy(Entry(im, 2) + 5, Entry(im, 1) + 5, 11); },
       "two entries are named B.BIN", 1},
      {"an entry after an unused one",
       [](auto& im) {
         // C's entry moves from slot 2 to slot 5, and must be copied before slot 2 is zeroed. Its
         // sector 9 then gets file number 5 too, or check would also report that the number
         // disagrees with the entry.
         std::memcpy(Entry(im, 5), Entry(im, 2), kEntrySize);
         std::memset(Entry(im, 2), 0, kEntrySize);
         *At(im, 9, 125) = static_cast<uint8_t>(5 << 2);
       },
       "C.BIN: its entry follows an unused one", 1},
      {"a file left open", [](auto& im) { std::memcpy(Entry(im, 3), "\x43\0\0\0\0OPEN    BIN", kEntrySize); },
       "directory entry 3 (OPEN.BIN) is a file left open for writing (flags 0x43)", 1},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Starting from a fresh copy keeps one damage from carrying over into the next.
    std::vector<uint8_t> image = good;
    d.apply(image);
    WriteHostFile("BAD.ATR", image);
    ToolRun r = RunTool({"check", "BAD.ATR"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("problem: " + d.problem), std::string::npos) << r.out;
    // The exact count catches a single fault that sets off further, misleading reports.
    EXPECT_EQ(Count(r.out, "problem: "), d.problems) << r.out;
    EXPECT_TRUE(testing::PrintableUtf8(r.out));
  }
}

// list's lengths and extract's report of an image (an absolute path), in a directory of their own.
void ExpectListedLengthsExtracted(const std::string& image) {
  // The extracted files land in this new directory, which is why the image's path has to be
  // absolute.
  ScratchDir dir;
  ToolRun l = RunTool({"list", image});
  ASSERT_EQ(l.status, 0) << l.err;
  ToolRun x = RunTool({"extract", image});
  ASSERT_EQ(x.status, 0) << x.err;
  // The files are named after their length, so F126.BIN must hold 126 bytes. An image need not
  // contain all of these; the absent ones are skipped.
  for (int n : {0, 1, 125, 126, 250, 5000, 50000}) {
    std::string file = "F" + std::to_string(n) + ".BIN";
    if (!HostFileExists(file)) continue;
    EXPECT_EQ(ReadHostFile(file), PatternBytes(static_cast<size_t>(n))) << file;
    EXPECT_NE(l.out.find(file), std::string::npos);
    // The two spaces before and the line end after the number make it match as a whole: "  0\n" is
    // not found in a line ending in 5000.
    EXPECT_NE(l.out.find("  " + std::to_string(n) + "\n"), std::string::npos) << l.out;
    EXPECT_NE(x.out.find("extracted " + file + " (" + std::to_string(n) + (n == 1 ? " byte)" : " bytes)")),
              std::string::npos);
  }
}

namespace atr = testing::atr;

TEST(ImageCheck, SoundDisksOfOtherToolsAreClean) {
  ScratchDir dir;
  // DOS 2.0S and 2.0D leave junk in the VTOC past their bitmap (bytes 100 to 127): bit 7 of byte
  // 100 is sector 720, which DOS 2 does not use, byte 124 maps sectors 912 to 919.
  for (const atr::Shape* shape : {&atr::kSingle, &atr::kCommonDouble}) {
    SCOPED_TRACE(shape->fileSize);
    atr::Builder b(*shape, atr::System::kDos2);
    // Sectors 4 to 40, both ends counted, are 37, which 37 * 125 bytes fill exactly in single
    // density.
    b.File(361, 0, "DOS     SYS", 0x42, atr::Run(4, 40), PatternBytes(37 * 125));
    std::vector<uint8_t> image = b.Finish();
    uint8_t* vtoc = image.data() + atr::SectorAt(*shape, 360);
    vtoc[100] |= 0x80;
    vtoc[124] = 0x05;
    vtoc[127] = 0xFF;
    WriteHostFile("DOS2.ATR", image);
    ToolRun r = RunTool({"check", "DOS2.ATR"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("note: the VTOC bytes past DOS 2's bitmap (100 and up) are not zero"), std::string::npos) << r.out;
  }
  // MyDOS reads sector 720's bit; bits past the image are a note.
  atr::Builder single(atr::kSingle, atr::System::kMyDos);
  single.File(361, 0, "A       BIN", 0x42, {4}, PatternBytes(10));
  std::vector<uint8_t> image = single.Finish();
  // The bitmap starts at byte 10, so byte 101 maps sectors 728 to 735. The value 0x05 marks 733
  // and 735 free, both past the last sector, 720.
  image[atr::SectorAt(atr::kSingle, 360) + 101] = 0x05;
  WriteHostFile("MYDOS.ATR", image);
  ToolRun m = RunTool({"check", "MYDOS.ATR"});
  EXPECT_EQ(m.out, "note: the VTOC marks sectors past the end of the image free, which nothing reads\n"
                   "MYDOS.ATR: single density, clean, 1 note\n");
  // Sub-directories are read: their sectors and their files' chains are in use.
  for (const atr::Shape* shape : {&atr::kSingle, &atr::kCommonDouble, &atr::kDriveEnhanced}) {
    SCOPED_TRACE(shape->fileSize);
    WriteHostFile("SUBS.ATR", atr::GamesTree(*shape).Finish());
    ToolRun c = RunTool({"check", "SUBS.ATR"});
    EXPECT_EQ(c.status, 0) << c.out;
    // A single line of output is the summary alone, so there is neither a problem nor a note.
    EXPECT_EQ(Count(c.out, "\n"), 1) << c.out;
  }
}

TEST(ImageCheck, ProblemLinesNameTheirFilesWithTheirPaths) {
  ScratchDir dir;
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
    std::string problem;
  };
  auto sector = [](std::vector<uint8_t>& im, uint32_t n) { return im.data() + atr::SectorAt(atr::kSingle, n); };
  // Sets or clears a sector's bit and moves the free count with it, so that the two still agree.
  // The bit must be in the opposite state beforehand, or the count drifts. Sector 15 is byte 10 +
  // 1 with mask 0x01, sector 16 is byte 10 + 2 with mask 0x80.
  auto bit = [&](std::vector<uint8_t>& im, uint32_t s, bool free) {
    uint8_t& b = sector(im, 360)[10 + s / 8];
    b = static_cast<uint8_t>(free ? b | (0x80 >> (s % 8)) : b & ~(0x80 >> (s % 8)));
    AddToWord(sector(im, 360) + 3, free ? 1 : -1);
  };
  const std::vector<Damage> damages = {
      {"a file's sectors marked free", [&](auto& im) { bit(im, 15, true); bit(im, 16, true); },
       "sectors 15 to 16 in use by GAMES>PAC.COM but marked free"},
      {"a sub-directory's sector marked free", [&](auto& im) { bit(im, 20, true); },
       "sector 20 in use by GAMES>ARCADE but marked free"},
      {"a file number that disagrees", [&](auto& im) { sector(im, 25)[125] = 7 << 2; },
       "GAMES>ARCADE>INV.COM: sector 25 carries file number 7, its entry is number 0"},
      {"a chain that loops", [&](auto& im) { sector(im, 16)[126] = 14; },
       "GAMES>PAC.COM: the sector chain loops at sector 14"},
      {"a sub-directory inside itself",
       [&](auto& im) {
         // Entries are 16 bytes long, so this is entry 1 of ARCADE's directory, behind INV.COM in
         // entry 0.
         uint8_t* e = sector(im, 17) + 16;
         // The entry describes a sub-directory of 8 sectors from sector 6, that is 6 to 13, which
         // are the sectors of GAMES itself. Following it without remembering the directories
         // already read would never end.
         const uint8_t entry[16] = {0x10, 8, 0, 6, 0, 'B', 'A', 'C', 'K', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
         std::memcpy(e, entry, 16);
       },
       "GAMES>ARCADE>BACK: a sub-directory that cannot be read: its sectors 6 to 13 are those of a directory read already"},
      {"a file left open in a sub-directory",
       [&](auto& im) { sector(im, 17)[0] = 0x43; },
       "directory entry 0 of GAMES>ARCADE (INV.COM) is a file left open for writing (flags 0x43), not read as a file"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> image = atr::GamesTree(atr::kSingle).Finish();
    d.apply(image);
    WriteHostFile("BAD.ATR", image);
    ToolRun r = RunTool({"check", "BAD.ATR"});
    EXPECT_EQ(r.status, 1);
    // The line end is part of the match here, so the whole message has to agree and not just its
    // beginning.
    EXPECT_NE(r.out.find("problem: " + d.problem + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(Count(r.out, "problem: "), 1) << r.out;
  }
}

TEST(ImageCheck, ListShowsTheLengthsExtractionWrites) {
  fs::path folder = ORBIS_SHARED_FIXTURES;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "fixture folder " << folder << " is absent";
  for (const OtherToolImage& e : OtherToolImages()) {
    SCOPED_TRACE(e.fixture);
    ExpectListedLengthsExtracted(fs::absolute(folder / e.fixture).string());
  }
}

TEST(ImageCheck, ListShowsTheLengthsExtractionWritesOfTheImagesBuiltHere) {
  ScratchDir images;
  for (const OtherToolImage& e : OtherToolImages()) {
    SCOPED_TRACE(e.fixture);
    WriteHostFile(e.fixture, BuiltImage(e));
    // The helper works in a scratch directory of its own, so it gets the full path. The next image
    // is again written by its bare name, which relies on the current directory being back in this
    // one by then.
    ExpectListedLengthsExtracted((images.Path() / e.fixture).string());
  }
}

}  // namespace
}  // namespace orbis
