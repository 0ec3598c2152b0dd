// orbisdisk-image add and delete: an image of another tool (a shared fixture, or one built here
// with its quirks) with a file added and one deleted extracts to the bytes it should, its other
// entries and its boot sectors kept; every refusal leaves the image as it was, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "atr_builder.h"
#include "image/atr_format.h"
#include "image_test_support.h"
#include "other_tools_images.h"
#include "tool_run.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
using namespace imagetest;
using testing::RunTool;
using testing::ToolRun;

// The entry names of `list`, in order.
std::vector<std::string> ListedNames(const std::string& image) {
  // The exit status is not looked at: a tool that fails and prints no table gives an empty list,
  // so a caller sees the failure as a mismatch of names.
  ToolRun l = RunTool({"list", image});
  std::vector<std::string> names;
  std::istringstream lines(l.out);
  std::string line;
  bool entries = false;
  while (std::getline(lines, line)) {
    // This test comes before the one for the heading, so the NAME line itself is not taken as an
    // entry. The name ends at the first blank, so a quoted name with blanks is cut: "?A      .   "
    // comes back as "?A with its opening quote.
    if (entries) names.push_back(line.substr(0, line.find(' ')));
    if (line.rfind("NAME", 0) == 0) entries = true;
  }
  return names;
}

// Adds a file to an image of another tool and deletes one of its files: the others, the boot
// sectors and the DOS 2 count stay.
void ExpectAddDeleteExtract(const OtherToolImage& f, const std::vector<uint8_t>& original) {
  const bool dos2 = f.system == System::kDos2;
  // The first entry of the description has to exist. A size of 0 there means the image carries
  // F0.BIN, and the lists and notes expected below depend on it.
  const bool hasEmptyF0 = f.entries[0].size == 0;
  ScratchDir dir;
  WriteHostFile("DISK.ATR", original);
  fs::create_directory("new");
  WriteHostFile("new/added one.bin", PatternBytes(777, 3));
  // 777 bytes fill six sectors of 125 data bytes and put 27 in a seventh. The blank in the host
  // name cannot be stored, so the entry becomes ADDEDO~1.BIN: six letters and a number.
  ToolRun a = RunTool({"add", "DISK.ATR", "new/added one.bin"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("added 1 file to DISK.ATR: single density"), std::string::npos) << a.out;
  // The name is given in lower case and still finds F125.BIN. The delete follows the add, so the
  // new file cannot have taken the freed directory entry and is expected last in the list.
  ToolRun d = RunTool({"delete", "DISK.ATR", "f125.bin"});
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_NE(d.out.find("deleted F125.BIN from DISK.ATR"), std::string::npos) << d.out;
  std::vector<std::string> before;
  for (const char* n : {"F0.BIN", "F1.BIN", "F126.BIN", "F250.BIN", "F5000.BIN", "F50000.BIN"})
    if (hasEmptyF0 || std::string(n) != "F0.BIN") before.push_back(n);
  before.push_back("ADDEDO~1.BIN");
  EXPECT_EQ(ListedNames("DISK.ATR"), before);
  fs::create_directory("out");
  ToolRun x = RunTool({"extract", "DISK.ATR", "-C", "out"});
  ASSERT_EQ(x.status, 0) << x.err;
  // The number in a name is also its length. 125 data bytes go into a sector, so 126 spills one
  // byte into a second sector and 250 fills two exactly.
  for (int n : {1, 126, 250, 5000, 50000}) EXPECT_EQ(ReadHostFile("out/F" + std::to_string(n) + ".BIN"), PatternBytes(n));
  EXPECT_FALSE(HostFileExists("out/F125.BIN"));
  EXPECT_EQ(ReadHostFile("out/ADDEDO~1.BIN"), PatternBytes(777, 3));
  // Changed in place: the image's own boot sectors, on DOS 2 its count, and the kept entries as
  // they were (NUL-padded names, an empty file at sector 0), with their notes.
  ToolRun c = RunTool({"check", "DISK.ATR"});
  EXPECT_EQ(c.status, 0) << c.out;
  // The whole output of check is compared, so the notes must be built in the order the tool prints
  // them: the VTOC first, then the padded names, then the empty file.
  std::string notes = dos2 ? "note: the VTOC counts 707 sectors, as DOS 2 does: sector 720 stays unused\n" : "";
  int count = dos2 ? 1 : 0;
  if (f.nulNames) {
    for (const char* n : {"F1", "F126", "F250", "F5000"})
      notes += std::string("note: ") + n + ".BIN: its name is padded with NUL bytes, which are read as blanks\n";
    count += 4;
  }
  // An empty F0.BIN that does own a sector gives no note, so the size alone does not decide this.
  if (hasEmptyF0 && f.entries[0].sectors == 0) {
    notes += "note: F0.BIN: an empty file without a sector (start sector 0), as some tools write it\n";
    count += 1;
  }
  // A DOS 2 image with NUL-padded names and an F0.BIN without a sector has 1 + 4 + 1 notes and
  // ends in "clean, 6 notes"; with a count of 0 the line ends at "clean".
  EXPECT_EQ(c.out, notes + "DISK.ATR: single density, clean" +
                       (count ? ", " + std::to_string(count) + (count == 1 ? " note" : " notes") : "") + "\n");
  const std::vector<uint8_t> now = ReadHostFile("DISK.ATR");
  // The first 16 bytes are the ATR header and the next 384 the three boot sectors of 128 bytes.
  // From byte 400 on the image may differ, since the directory, the VTOC and the file data change.
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 16 + 384, now.begin()));
}

TEST(ImageRewrite, AddToAFixtureDeleteOneExtractAll) {
  fs::path folder = ORBIS_SHARED_FIXTURES;
  // The skip returns from the test, so an absent folder neither fails nor runs anything; the next
  // test covers the same list with images it builds itself.
  if (!fs::is_directory(folder)) GTEST_SKIP() << "fixture folder " << folder << " is absent";
  for (const OtherToolImage& f : OtherToolImages()) {
    SCOPED_TRACE(f.fixture);
    // A failed ASSERT inside the helper leaves the helper only, so the loop goes on to the next
    // fixture, and the trace tells which one failed.
    ExpectAddDeleteExtract(f, ReadHostFile(folder / f.fixture));
  }
}

TEST(ImageRewrite, AddToAnImageOfAnotherToolBuiltHereDeleteOneExtractAll) {
  for (const OtherToolImage& f : OtherToolImages()) {
    SCOPED_TRACE(f.fixture);
    ExpectAddDeleteExtract(f, BuiltImage(f));
  }
}

TEST(ImageRewrite, EveryRefusalLeavesTheImageAsItWas) {
  ScratchDir dir;
  WriteHostFile("A.BIN", PatternBytes(1000));
  WriteHostFile("B.BIN", PatternBytes(2000));
  WriteHostFile("BIG.BIN", PatternBytes(125u * 700));
  WriteHostFile("BIG2.BIN", PatternBytes(125u * 700));
  // This must be a second host file beside B.BIN, so the file system has to tell upper from lower
  // case: written over B.BIN, it would change the free count expected below.
  WriteHostFile("b.bin", PatternBytes(5));
  fs::create_directory("SUB");
  fs::create_directory("SUB2");
  WriteHostFile("SUB2/b.bin", PatternBytes(6));
  // A.BIN takes 1000 / 125 = 8 sectors and B.BIN 2000 / 125 = 16. Of the 1,010 usable sectors 986
  // stay free, the number named in the case that does not fit.
  ASSERT_EQ(RunTool({"create", "-d", "enhanced", "DISK.ATR", "A.BIN", "B.BIN"}).status, 0);
  std::vector<uint8_t> damaged = ReadHostFile("DISK.ATR");
  // Byte 126 of a sector holds the low byte of the link to the next one. A.BIN starts at sector 4,
  // so its chain now runs 4, 5, 4 and never reaches its other six sectors.
  damaged[static_cast<size_t>(ByteOfSector(LayoutOf(kEnhancedDensity), 5)) + 126] = 4;  // A.BIN loops
  WriteHostFile("LOOP.ATR", damaged);
  WriteHostFile("OTHER.ATR", std::vector<uint8_t>(kShortBootDoubleImageSize, 0));
  std::vector<uint8_t> other = ReadHostFile("OTHER.ATR");
  // With the ATR signature the file is accepted as an image, and the refusal is then about the
  // missing file system, not about the file type.
  other[0] = 0x96;
  other[1] = 0x02;
  WriteHostFile("OTHER.ATR", other);
  const std::vector<uint8_t> image = ReadHostFile("DISK.ATR");
  // The text is looked for as a part of stderr, so a case may give just the piece that matters.
  struct Case { std::vector<std::string> args; std::string err; };
  // Names are compared by their last part in upper case, so SUB2/b.bin clashes with B.BIN. BIG.BIN
  // given twice would not fit either, but is refused as named twice. BIG.BIN alone needs 700
  // sectors and would fit in 986; together with BIG2.BIN it needs 1,400.
  const std::vector<Case> cases = {
      {{"add", "DISK.ATR", "A.BIN"}, "A.BIN: the image already holds a file named A.BIN"},
      {{"add", "DISK.ATR", "SUB2/b.bin", "BIG.BIN"}, "SUB2/b.bin: the image already holds a file named B.BIN"},
      {{"add", "DISK.ATR", "BIG.BIN", "BIG.BIN"}, "BIG.BIN: named twice"},
      {{"add", "DISK.ATR", "GHOST.BIN"}, "GHOST.BIN: no such file"},
      {{"add", "DISK.ATR", "DISK.ATR"}, "DISK.ATR: is the image being written"},
      {{"add", "DISK.ATR", "SUB"}, "SUB: is a directory"},
      {{"add", "DISK.ATR", "BIG.BIN", "BIG2.BIN"},
       "BIG2.BIN: does not fit: with the 1 file before it, the files need 1400 sectors; the image has 986 free; DISK.ATR is kept as it was"},
      {{"add", "LOOP.ATR", "b.bin"}, "LOOP.ATR: A.BIN is damaged (the sector chain loops at sector 4); nothing was changed"},
      {{"add", "OTHER.ATR", "b.bin"}, "OTHER.ATR: no DOS 2 / MyDOS file system"},
      {{"delete", "DISK.ATR", "NOPE.BIN"}, "NOPE.BIN: not in the image; nothing was changed"},
      {{"delete", "DISK.ATR", "A.BIN", "NOPE.BIN"}, "NOPE.BIN: not in the image"},
      {{"delete", "LOOP.ATR", "B.BIN"}, "A.BIN is damaged"},
      {{"add", "DISK.ATR"}, "add needs an image name and at least one file"},
      {{"delete", "DISK.ATR"}, "delete needs an image name and at least one name"},
  };
  for (const Case& c : cases) {
    // The last two cases have no third argument, which is the very thing they test, so it must not
    // be read unchecked.
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : ""));
    ToolRun r = RunTool(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // The cases share one set of images that is not rebuilt between them. Comparing all three
    // after each case pins a change on the case that made it.
    EXPECT_EQ(ReadHostFile("DISK.ATR"), image);
    EXPECT_EQ(ReadHostFile("LOOP.ATR"), damaged);
    EXPECT_EQ(ReadHostFile("OTHER.ATR"), other);
  }
  // A damaged entry may be deleted: the sectors its chain reaches are freed; those past the damage
  // cannot be found and stay in use, as DOS would leave them.
  ToolRun d = RunTool({"delete", "LOOP.ATR", "a.bin"});
  EXPECT_EQ(d.status, 0) << d.err;
  // The chain reaches sectors 4 and 5 before it turns back, so those two are freed and 6 to 11 of
  // the eight are left marked.
  EXPECT_EQ(RunTool({"check", "LOOP.ATR"}).out,
            "problem: sectors 6 to 11 marked in use, but no file uses them\nLOOP.ATR: enhanced density, 1 problem\n");
}

namespace atr = testing::atr;

// A MyDOS disk as other tools leave one: the files and sub-directories of GamesTree, files left
// open, entries of flags that are not files here, and a locked file.
std::vector<uint8_t> DiskInUse(std::function<void(atr::Builder&)> damage = nullptr) {
  atr::Builder b = atr::GamesTree(atr::kSingle);
  // The flags also name the files, in decimal: 0x43 gives FLAGS67.DAT, which a later test expects
  // in an error message as directory entry 3. Reordering the list or changing the first index
  // breaks that message.
  const std::vector<std::pair<uint8_t, std::vector<uint16_t>>> others = {
      {0x43, atr::Run(60, 62)}, {0x40, atr::Run(70, 71)}, {0x41, {80}}, {0x47, atr::Run(90, 91)},
      {0x02, {100}},            {0x03, {110}},            {0x44, {120}}};
  int index = 3;
  for (const auto& [flags, sectors] : others) {
    // The five blanks make the text long enough to cut at eight characters whatever the number of
    // digits: "FLAGS2" and "FLAGS67" are both padded to 8, and DAT makes the 11 characters of a
    // directory entry.
    std::string name = "FLAGS" + std::to_string(flags) + "     ";
    // 100 bytes for each sector listed needs exactly those sectors: 300 bytes fill two and put 50
    // in the third, 200 bytes fill one and put 75 in the second.
    b.File(361, index++, name.substr(0, 8) + "DAT", flags, sectors, PatternBytes(sectors.size() * 100, flags));
  }
  b.Subdirectory(361, index++, "ODD     DIR", 130);
  // Written over the entry made just before, hence index - 1: the eight directory sectors from 130
  // stay, and only the flags change, to 0x40 and 0x10 together.
  b.Entry(361, index - 1, 0x50, "ODD     DIR", 8, 130);  // in use and a sub-directory
  // 0x62 is the ordinary 0x42 with the lock bit 0x20 added.
  b.File(361, index, "LOCK    BIN", 0x62, {26}, PatternBytes(20, 3));
  // The damage comes last, when the sectors and links are in place; done earlier, it could be
  // written over by a later File call.
  if (damage) damage(b);
  return b.Finish();
}

// Every entry of `before` but those named in `gone` is in `after` with its 16 bytes, its data and
// the raw bytes of its sectors as they were, and the VTOC still marks its sectors in use.
void ExpectKept(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, const std::set<std::string>& gone) {
  std::vector<atr::Listed> now = atr::ListTree(after, atr::kSingle);
  // Looks an entry up by its full path and gives null when it is absent. The pointer leads into
  // the list above, which must outlive it and stay unchanged.
  auto find = [&](const std::string& path) -> const atr::Listed* {
    for (const atr::Listed& l : now)
      if (l.path == path) return &l;
    return nullptr;
  };
  const uint8_t* vtoc = after.data() + atr::SectorAt(atr::kSingle, 360);
  for (const atr::Listed& was : atr::ListTree(before, atr::kSingle)) {
    SCOPED_TRACE(was.path);
    if (gone.count(was.path)) {
      EXPECT_EQ(find(was.path), nullptr);
      continue;
    }
    const atr::Listed* is = find(was.path);
    ASSERT_NE(is, nullptr);
    EXPECT_EQ(is->entry, was.entry);
    EXPECT_EQ(is->data, was.data);
    std::vector<uint16_t> sectors = was.sectors;
    // A sub-directory has no chain of links: it lies in eight sectors in a row, so one that starts
    // at 130 covers 130 to 137.
    if (was.flags & 0x10) sectors = atr::Run(was.start, static_cast<uint16_t>(was.start + 7));
    for (uint16_t s : sectors) {
      // The raw bytes of directory sectors are not compared here; the entries in them are checked
      // one by one as the loop comes to their own paths.
      if (!(was.flags & 0x10)) {
        EXPECT_EQ(atr::SectorBytes(after, atr::kSingle, s), atr::SectorBytes(before, atr::kSingle, s)) << s;
      }
      // A set bit means free. Sector 60 is bit 60 % 8 = 4 of byte 10 + 60 / 8 = 17, mask 0x08; it
      // must be 0 while the entry exists.
      EXPECT_EQ(vtoc[10 + s / 8] & (0x80 >> (s % 8)), 0) << "sector " << s << " marked free";
    }
  }
}

TEST(ImageRewrite, AddAndDeleteKeepEveryEntryInUseWithItsSectors) {
  ScratchDir dir;
  const std::vector<uint8_t> disk = DiskInUse();
  WriteHostFile("NEW.BIN", PatternBytes(2000, 7));
  {
    WriteHostFile("D.ATR", disk);
    ToolRun a = RunTool({"add", "D.ATR", "NEW.BIN"});
    ASSERT_EQ(a.status, 0) << a.err;
    const std::vector<uint8_t> after = ReadHostFile("D.ATR");
    ExpectKept(disk, after, {});
    std::vector<atr::Listed> now = atr::ListTree(after, atr::kSingle);
    ASSERT_EQ(now.back().path, "NEW.BIN");
    EXPECT_EQ(now.back().data, PatternBytes(2000, 7));
    // 2,000 bytes at 125 a sector are exactly 16 sectors, so no short or empty sector may be added
    // at the end.
    EXPECT_EQ(now.back().count, 16);
  }
  {
    WriteHostFile("D.ATR", disk);
    ToolRun d = RunTool({"delete", "D.ATR", "README.TXT"});
    ASSERT_EQ(d.status, 0) << d.err;
    const std::vector<uint8_t> after = ReadHostFile("D.ATR");
    ExpectKept(disk, after, {"README.TXT"});
    const uint8_t* vtoc = after.data() + atr::SectorAt(atr::kSingle, 360);
    // The opposite of the check in ExpectKept: README.TXT lay in sectors 4 and 5, so their bits,
    // 0x08 and 0x04 of byte 10, must now be set.
    for (uint32_t s = 4; s <= 5; ++s) EXPECT_NE(vtoc[10 + s / 8] & (0x80 >> (s % 8)), 0) << "sector " << s << " still in use";
  }
  // A locked file is deleted only when forced, as DOS refuses it.
  WriteHostFile("D.ATR", disk);
  ToolRun locked = RunTool({"delete", "D.ATR", "LOCK.BIN"});
  EXPECT_EQ(locked.status, 1);
  EXPECT_NE(locked.err.find("LOCK.BIN: is locked (delete -f deletes a locked file); nothing was changed"), std::string::npos)
      << locked.err;
  EXPECT_EQ(ReadHostFile("D.ATR"), disk);
  ASSERT_EQ(RunTool({"delete", "-f", "D.ATR", "LOCK.BIN"}).status, 0);
  ExpectKept(disk, ReadHostFile("D.ATR"), {"LOCK.BIN"});
}

TEST(ImageRewrite, AnEntryWhoseSectorsCannotBeFoundStopsEveryChange) {
  ScratchDir dir;
  WriteHostFile("NEW.BIN", PatternBytes(20));
  struct Case {
    const char* what;
    std::function<void(atr::Builder&)> damage;
    // The part of the message between the image name and "; nothing was changed"; the whole of
    // stderr is compared with it.
    std::string why;
  };
  // In the first case the low two bits of byte 125 and byte 126 make the link 0x3F0 = 1008, past
  // the 720 sectors of the disk. In the second, sector 16 links back to 14. In the third, BACK
  // starts at sector 6, where GAMES itself lies, so following it would never end.
  const std::vector<Case> cases = {
      {"an open file whose chain leaves the image", [](atr::Builder& b) { b.Sector(61)[126] = 0xF0; b.Sector(61)[125] |= 3; },
       "directory entry 3 (FLAGS67.DAT, flags 0x43): its sectors cannot be found (the sector chain names sector 1008, which "
       "is not in the image)"},
      {"a file of the sub-directory whose chain loops", [](atr::Builder& b) { b.Sector(16)[126] = 14; },
       "GAMES>PAC.COM is damaged (the sector chain loops at sector 14)"},
      {"a sub-directory inside itself", [](atr::Builder& b) { b.Entry(17, 1, 0x10, "BACK       ", 8, 6); },
       "GAMES>ARCADE>BACK is a sub-directory that cannot be read (its sectors 6 to 13 are those of a directory read already)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> disk = DiskInUse(c.damage);
    WriteHostFile("D.ATR", disk);
    // Neither command names the damaged entry, yet both must refuse. This differs from LOOP.ATR
    // above, where the damaged file itself is the one deleted.
    for (std::vector<std::string> args : {std::vector<std::string>{"add", "D.ATR", "NEW.BIN"},
                                          std::vector<std::string>{"delete", "D.ATR", "README.TXT"}}) {
      ToolRun r = RunTool(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "orbisdisk-image: D.ATR: " + c.why + "; nothing was changed\n");
      EXPECT_EQ(ReadHostFile("D.ATR"), disk);
    }
  }
}

TEST(ImageRewrite, DeletingEveryEntryLeavesAnEmptyImageOfItsDensity) {
  ScratchDir dir;
  WriteHostFile("A.BIN", PatternBytes(600));
  WriteHostFile("Z.BIN", PatternBytes(60));
  ASSERT_EQ(RunTool({"create", "-d", "double", "D.ATR", "A.BIN", "Z.BIN"}).status, 0);
  ToolRun d = RunTool({"delete", "D.ATR", "A.BIN", "z.bin"});
  ASSERT_EQ(d.status, 0) << d.err;
  // The names are printed as stored, not as typed: z.bin is reported as Z.BIN.
  EXPECT_EQ(d.out, "deleted A.BIN, Z.BIN from D.ATR: double density, 0 files, 0 of 706 sectors used\n");
  EXPECT_EQ(ReadHostFile("D.ATR").size(), static_cast<size_t>(kDoubleImageSize));
  EXPECT_EQ(RunTool({"check", "D.ATR"}).out, "D.ATR: double density, clean\n");
  // Added again, in the order given, after what is there.
  ASSERT_EQ(RunTool({"add", "D.ATR", "Z.BIN"}).status, 0);
  ASSERT_EQ(RunTool({"add", "D.ATR", "A.BIN"}).status, 0);
  EXPECT_EQ(ListedNames("D.ATR"), (std::vector<std::string>{"Z.BIN", "A.BIN"}));
}

// Boot sectors of a pattern in an image this program wrote, as a disk formatted by a DOS has them.
void PutBootSectors(const std::string& image, size_t bytes) {
  // The caller compares the boot sectors with PatternBytes(bytes, 9), so the seed must be the same
  // in both places. The image must hold at least that many bytes after its header, since the copy
  // does not check.
  std::vector<uint8_t> b = ReadHostFile(image);
  std::vector<uint8_t> boot = PatternBytes(bytes, 9);
  std::copy(boot.begin(), boot.end(), b.begin() + kHeaderSize);
  WriteHostFile(image, b);
}

// Makes a single-density image this program wrote one that DOS 2 counts: 707 sectors, 720 unused.
void CountAsDos2(const std::string& image) {
  std::vector<uint8_t> b = ReadHostFile(image);
  const size_t vtoc = static_cast<size_t>(ByteOfSector(LayoutOf(kSingleDensity), 360));
  // 707 is 0x02C3, stored low byte first: 0xC3, then 0x02.
  b[vtoc + 1] = 707 & 0xFF;
  b[vtoc + 2] = 707 >> 8;
  // The total, the free count and the bit of sector 720 must change together, or the VTOC
  // contradicts itself. Sector 720 has to be free beforehand: with B.BIN in one sector, 707 free
  // of 708 becomes 706 free of 707.
  unsigned freeCount = Word(b, vtoc + 3) - 1;
  b[vtoc + 3] = static_cast<uint8_t>(freeCount & 0xFF);
  b[vtoc + 4] = static_cast<uint8_t>(freeCount >> 8);
  b[vtoc + static_cast<size_t>(BitmapByte(720))] &= static_cast<uint8_t>(~BitmapMask(720));
  WriteHostFile(image, b);
}

TEST(ImageRewrite, TheBootSectorsAndTheDos2CountOfSectorsAreKept) {
  ScratchDir dir;
  WriteHostFile("A.BIN", PatternBytes(600));
  WriteHostFile("B.BIN", PatternBytes(70));
  WriteHostFile("C.BIN", PatternBytes(80));
  for (Density d : {kSingleDensity, kEnhancedDensity, kDoubleDensity}) {
    const std::string density = d == kSingleDensity ? "single" : d == kEnhancedDensity ? "enhanced" : "double";
    SCOPED_TRACE(density);
    ASSERT_EQ(RunTool({"create", "-d", density, "BOOT.ATR", "A.BIN", "B.BIN"}).status, 0);
    const size_t bootBytes = static_cast<size_t>(LayoutOf(d).bootRecords) * kRecordSize;  // 384, or 768
    PutBootSectors("BOOT.ATR", bootBytes);
    // Both commands run on the same image, so the boot sectors must survive two rewrites in a row.
    ASSERT_EQ(RunTool({"add", "BOOT.ATR", "C.BIN"}).status, 0);
    ASSERT_EQ(RunTool({"delete", "BOOT.ATR", "A.BIN"}).status, 0);
    std::vector<uint8_t> b = ReadHostFile("BOOT.ATR");
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + kHeaderSize, b.begin() + kHeaderSize + static_cast<long>(bootBytes)),
              PatternBytes(bootBytes, 9));
    EXPECT_EQ(ListedNames("BOOT.ATR"), (std::vector<std::string>{"B.BIN", "C.BIN"}));
    EXPECT_EQ(RunTool({"check", "BOOT.ATR"}).status, 0);
  }
  // A DOS 2 image stays one: 707 sectors, sector 720 never used, whatever is added.
  ASSERT_EQ(RunTool({"create", "DOS2.ATR", "B.BIN"}).status, 0);
  CountAsDos2("DOS2.ATR");
  WriteHostFile("FILL.BIN", PatternBytes(125u * 706));  // with B.BIN, every one of the 707 sectors
  ToolRun a = RunTool({"add", "DOS2.ATR", "FILL.BIN"});
  ASSERT_EQ(a.status, 0) << a.err;
  // B.BIN takes one sector and FILL.BIN 706, so the image is full while sector 720 is still
  // unused.
  EXPECT_EQ(a.out, "added 1 file to DOS2.ATR: single density, 2 files, 707 of 707 sectors used\n");
  ToolRun c = RunTool({"check", "DOS2.ATR"});
  EXPECT_EQ(c.out, "note: the VTOC counts 707 sectors, as DOS 2 does: sector 720 stays unused\n"
                   "DOS2.ATR: single density, clean, 1 note\n");
  const std::vector<uint8_t> full = ReadHostFile("DOS2.ATR");
  // If the add had handed out sector 720, the data of FILL.BIN would show here instead of zeros.
  EXPECT_EQ(SectorBytes(full, LayoutOf(kSingleDensity), 720), std::vector<uint8_t>(128, 0));
  ToolRun more = RunTool({"add", "DOS2.ATR", "C.BIN"});
  EXPECT_EQ(more.status, 1);
  EXPECT_NE(more.err.find("C.BIN: too big: 80 bytes take 1 sector; the image has 0 free"), std::string::npos)
      << more.err;
  EXPECT_EQ(ReadHostFile("DOS2.ATR"), full);
}

TEST(ImageRewrite, ThroughSymbolicLinksTheImageTheyPointToChanges) {
  ScratchDir dir;
  fs::create_directories("disks/real");
  WriteHostFile("A.BIN", PatternBytes(100));
  WriteHostFile("B.BIN", PatternBytes(200));
  ASSERT_EQ(RunTool({"create", "disks/real/GAMES.ATR", "A.BIN"}).status, 0);
  // A relative target counts from the folder of the link, so this one leads to
  // disks/real/GAMES.ATR, not to real/GAMES.ATR in the working folder.
  fs::create_symlink("real/GAMES.ATR", "disks/LINK.ATR");
  fs::create_symlink("disks/LINK.ATR", "SECOND.ATR");  // a link to a link
  ToolRun a = RunTool({"add", "SECOND.ATR", "B.BIN"});
  ASSERT_EQ(a.status, 0) << a.err;
  // 100 bytes take one sector and 200 bytes two. The message names the image as it was given, not
  // the file the links lead to.
  EXPECT_EQ(a.out, "added 1 file to SECOND.ATR: single density, 2 files, 3 of 708 sectors used\n");
  // A new file put in place under the name of the link would replace the link and leave the real
  // image unchanged, so the links and the target are both checked.
  EXPECT_TRUE(fs::is_symlink("SECOND.ATR"));
  EXPECT_TRUE(fs::is_symlink("disks/LINK.ATR"));
  EXPECT_EQ(ListedNames("disks/real/GAMES.ATR"), (std::vector<std::string>{"A.BIN", "B.BIN"}));
  ASSERT_EQ(RunTool({"delete", "disks/LINK.ATR", "A.BIN"}).status, 0);
  EXPECT_TRUE(fs::is_symlink("disks/LINK.ATR"));
  EXPECT_EQ(ListedNames("disks/real/GAMES.ATR"), (std::vector<std::string>{"B.BIN"}));
  // A name that starts with .orbisdisk- would be a working file left behind; the search goes
  // through the sub-folders too, since the real image lies in one.
  for (const auto& e : fs::recursive_directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind(".orbisdisk-", 0), 0u) << e.path();
}

// A bare name that names no file is the short name of one: add and delete change that file, under
// its own name, and make no other.
TEST(ImageRewrite, AddAndDeleteFindABareNameByItsShortName) {
  ScratchDir dir;
  WriteHostFile("A.BIN", PatternBytes(100));
  WriteHostFile("B.BIN", PatternBytes(200));
  ASSERT_EQ(RunTool({"create", "My Disk.atr", "A.BIN"}).status, 0);
  // The short name drops the blank, keeps six letters in upper case and adds a number: My Disk.atr
  // becomes MYDISK~1.ATR. It is found in lower case here and in upper case below.
  ToolRun a = RunTool({"add", "mydisk~1.atr", "B.BIN"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(ListedNames("My Disk.atr"), (std::vector<std::string>{"A.BIN", "B.BIN"}));
  ToolRun d = RunTool({"delete", "MYDISK~1.ATR", "A.BIN"});
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(ListedNames("My Disk.atr"), (std::vector<std::string>{"B.BIN"}));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  // The order in which a folder is read is not defined, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.BIN", "B.BIN", "My Disk.atr"}));
  EXPECT_NE(RunTool({"add", "NOSUCH.ATR", "B.BIN"}).err.find("NOSUCH.ATR: no such file"), std::string::npos);
}

TEST(ImageRewrite, DeleteTakesTheQuotedStoredFormAndEntryNumbers) {
  ScratchDir dir;
  for (const char* f : {"ESC.COM", "DOTS", "C1", "C2", "HASH3", "OK.BIN"}) WriteHostFile(f, PatternBytes(20));
  // The listing names a name DOS would not take in quotes, with its blanks: "?A      .   ".
  ASSERT_EQ(RunTool({"create", "N.ATR", "ESC.COM", "DOTS", "C1", "C2", "HASH3", "OK.BIN"}).status, 0);
  std::vector<uint8_t> image = ReadHostFile("N.ATR");
  const DensityLayout& l = LayoutOf(kSingleDensity);
  auto rename = [&](int index, const std::string& name) {
    // The name is the last 11 of the 16 bytes of an entry, from byte 5. The text must be exactly
    // 11 characters, eight and three without a dot, as nothing here cuts or pads it.
    std::copy(name.begin(), name.end(), image.begin() + static_cast<long>(DirectoryEntryRecord(l, index)) * kRecordSize + 5);
  };
  rename(0, "\x1b[2J    COM");  // names nobody can type: control bytes, "..", two that print alike
  rename(1, "..         ");
  // The literal is split because a hex escape takes every hex digit that follows, and the A would
  // become part of it.
  rename(2, "\x01" "A         ");
  rename(3, "\x02" "A         ");
  rename(4, "#3         ");
  WriteHostFile("N.ATR", image);
  struct Case {
    std::vector<std::string> names;
    int status;
    std::string message;  // stdout's "deleted ..." or a part of stderr
    std::vector<std::string> left;
  };
  // Entry numbers count from 1 and mean the directory as it was before the command: "#4", "#3"
  // removes the two that print alike, in either order. "#3" is the third entry, while "#3." is the
  // file of that name. "#0" is no number of an entry and is looked up as a name, and one bad name,
  // as in "..", "#1", keeps the others from being deleted.
  const std::vector<Case> cases = {
      {{"\"?[2J    .COM\""}, 0, "deleted \"?[2J    .COM\"", {"\"..", "\"?A", "\"?A", "#3", "OK.BIN"}},
      {{"#2", "#6"}, 0, "deleted \"..      .   \", OK.BIN", {"\"?[2J", "\"?A", "\"?A", "#3"}},
      {{"#3.", "\"OK      .BIN\""}, 0, "deleted #3, OK.BIN", {"\"?[2J", "\"..", "\"?A", "\"?A"}},
      {{"#4", "#3"}, 0, "deleted \"?A      .   \", \"?A      .   \"", {"\"?[2J", "\"..", "#3", "OK.BIN"}},
      {{"\"?A      .   \""}, 1, "\"?A      .   \": fits 2 entries; give the entry's number instead (#3 is the first)", {}},
      {{"#7"}, 1, "#7: no such entry; the image has 6 entries; nothing was changed", {}},
      {{"#0"}, 1, "#0: not in the image; nothing was changed", {}},
      {{"..", "#1"}, 1, "..: not in the image; nothing was changed", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0]);
    // Each case starts from the same six entries, since the numbers and the names left over depend
    // on them.
    WriteHostFile("N.ATR", image);
    std::vector<std::string> args = {"delete", "N.ATR"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::vector<std::string> listed = ListedNames("N.ATR");  // each up to its first blank
    if (c.status == 0) {
      // The message must stand at the very start of the output, with the names in the order they
      // were asked for.
      EXPECT_EQ(r.out.rfind(c.message + " from N.ATR", 0), 0u) << r.out;
      EXPECT_EQ(listed, c.left);
    } else {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(ReadHostFile("N.ATR"), image);
    }
  }
}

}  // namespace
}  // namespace orbis
