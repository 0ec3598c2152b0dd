// orbisdisk-image add and delete: an image of another tool (a shared fixture, or one built here
// with its quirks) with a file added and one deleted extracts to the bytes it should, its other
// entries and its boot sectors kept; every refusal leaves the image as it was, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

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
  ToolRun l = RunTool({"list", image});
  std::vector<std::string> names;
  std::istringstream lines(l.out);
  std::string line;
  bool entries = false;
  while (std::getline(lines, line)) {
    if (entries) names.push_back(line.substr(0, line.find(' ')));
    if (line.rfind("NAME", 0) == 0) entries = true;
  }
  return names;
}

// Adds a file to an image of another tool and deletes one of its files: the others, the boot
// sectors and the DOS 2 count stay.
void ExpectAddDeleteExtract(const OtherToolImage& f, const std::vector<uint8_t>& original) {
  const bool dos2 = f.system == System::kDos2;
  const bool hasEmptyF0 = f.entries[0].size == 0;
  ScratchDir dir;
  WriteHostFile("DISK.ATR", original);
  fs::create_directory("new");
  WriteHostFile("new/added one.bin", PatternBytes(777, 3));
  ToolRun a = RunTool({"add", "DISK.ATR", "new/added one.bin"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("added 1 file to DISK.ATR: single density"), std::string::npos) << a.out;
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
  fs::current_path("..");
  ASSERT_EQ(x.status, 0) << x.err;
  for (int n : {1, 126, 250, 5000, 50000}) EXPECT_EQ(ReadHostFile("out/F" + std::to_string(n) + ".BIN"), PatternBytes(n));
  EXPECT_FALSE(HostFileExists("out/F125.BIN"));
  EXPECT_EQ(ReadHostFile("out/ADDEDO~1.BIN"), PatternBytes(777, 3));
  // Rewritten in this program's layout, with the image's own boot sectors, and on DOS 2 its count.
  ToolRun c = RunTool({"check", "DISK.ATR"});
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(c.out, dos2 ? "note: the VTOC counts 707 sectors, as DOS 2 does: sector 720 stays unused\n"
                          "DISK.ATR: single density, clean, 1 note\n"
                        : "DISK.ATR: single density, clean\n");
  const std::vector<uint8_t> now = ReadHostFile("DISK.ATR");
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 16 + 384, now.begin()));
}

TEST(ImageRewrite, AddToAFixtureDeleteOneExtractAll) {
  fs::path folder = ORBIS_SHARED_FIXTURES;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "fixture folder " << folder << " is absent";
  for (const OtherToolImage& f : OtherToolImages()) {
    SCOPED_TRACE(f.fixture);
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
  WriteHostFile("b.bin", PatternBytes(5));
  fs::create_directory("SUB");
  fs::create_directory("SUB2");
  WriteHostFile("SUB2/b.bin", PatternBytes(6));
  ASSERT_EQ(RunTool({"create", "-d", "enhanced", "DISK.ATR", "A.BIN", "B.BIN"}).status, 0);
  std::vector<uint8_t> damaged = ReadHostFile("DISK.ATR");
  damaged[static_cast<size_t>(ByteOfSector(LayoutOf(kEnhancedDensity), 5)) + 126] = 4;  // A.BIN loops
  WriteHostFile("LOOP.ATR", damaged);
  WriteHostFile("OTHER.ATR", std::vector<uint8_t>(kShortBootDoubleImageSize, 0));
  std::vector<uint8_t> other = ReadHostFile("OTHER.ATR");
  other[0] = 0x96;
  other[1] = 0x02;
  WriteHostFile("OTHER.ATR", other);
  const std::vector<uint8_t> image = ReadHostFile("DISK.ATR");
  struct Case { std::vector<std::string> args; std::string err; };
  const std::vector<Case> cases = {
      {{"add", "DISK.ATR", "A.BIN"}, "A.BIN: the image already holds a file named A.BIN"},
      {{"add", "DISK.ATR", "SUB2/b.bin", "BIG.BIN"}, "SUB2/b.bin: the image already holds a file named B.BIN"},
      {{"add", "DISK.ATR", "BIG.BIN", "BIG.BIN"}, "BIG.BIN: named twice"},
      {{"add", "DISK.ATR", "GHOST.BIN"}, "GHOST.BIN: no such file"},
      {{"add", "DISK.ATR", "DISK.ATR"}, "DISK.ATR: is the image being written"},
      {{"add", "DISK.ATR", "SUB"}, "SUB: is a directory"},
      {{"add", "DISK.ATR", "BIG.BIN", "BIG2.BIN"},
       "BIG2.BIN: does not fit: with the 3 files before it, the files need 1424 sectors; an enhanced-density image holds 1010"},
      {{"add", "LOOP.ATR", "b.bin"}, "LOOP.ATR: A.BIN is damaged (the sector chain loops at sector 4); nothing was changed"},
      {{"add", "OTHER.ATR", "b.bin"}, "is another tool's layout"},
      {{"delete", "DISK.ATR", "NOPE.BIN"}, "NOPE.BIN: not in the image; nothing was changed"},
      {{"delete", "DISK.ATR", "A.BIN", "NOPE.BIN"}, "NOPE.BIN: not in the image"},
      {{"delete", "LOOP.ATR", "B.BIN"}, "A.BIN is damaged"},
      {{"add", "DISK.ATR"}, "add needs an image name and at least one file"},
      {{"delete", "DISK.ATR"}, "delete needs an image name and at least one name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : ""));
    ToolRun r = RunTool(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadHostFile("DISK.ATR"), image);
    EXPECT_EQ(ReadHostFile("LOOP.ATR"), damaged);
    EXPECT_EQ(ReadHostFile("OTHER.ATR"), other);
  }
  // A damaged entry may be deleted: nothing of it needs reading.
  ToolRun d = RunTool({"delete", "LOOP.ATR", "a.bin"});
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(RunTool({"check", "LOOP.ATR"}).status, 0);
}

TEST(ImageRewrite, DeletingEveryEntryLeavesAnEmptyImageOfItsDensity) {
  ScratchDir dir;
  WriteHostFile("A.BIN", PatternBytes(600));
  WriteHostFile("Z.BIN", PatternBytes(60));
  ASSERT_EQ(RunTool({"create", "-d", "double", "D.ATR", "A.BIN", "Z.BIN"}).status, 0);
  ToolRun d = RunTool({"delete", "D.ATR", "A.BIN", "z.bin"});
  ASSERT_EQ(d.status, 0) << d.err;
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
  std::vector<uint8_t> b = ReadHostFile(image);
  std::vector<uint8_t> boot = PatternBytes(bytes, 9);
  std::copy(boot.begin(), boot.end(), b.begin() + kHeaderSize);
  WriteHostFile(image, b);
}

// Makes a single-density image this program wrote one that DOS 2 counts: 707 sectors, 720 unused.
void CountAsDos2(const std::string& image) {
  std::vector<uint8_t> b = ReadHostFile(image);
  const size_t vtoc = static_cast<size_t>(ByteOfSector(LayoutOf(kSingleDensity), 360));
  b[vtoc + 1] = 707 & 0xFF;
  b[vtoc + 2] = 707 >> 8;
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
  EXPECT_EQ(a.out, "added 1 file to DOS2.ATR: single density, 2 files, 707 of 707 sectors used\n");
  ToolRun c = RunTool({"check", "DOS2.ATR"});
  EXPECT_EQ(c.out, "note: the VTOC counts 707 sectors, as DOS 2 does: sector 720 stays unused\n"
                   "DOS2.ATR: single density, clean, 1 note\n");
  const std::vector<uint8_t> full = ReadHostFile("DOS2.ATR");
  EXPECT_EQ(SectorBytes(full, LayoutOf(kSingleDensity), 720), std::vector<uint8_t>(128, 0));
  ToolRun more = RunTool({"add", "DOS2.ATR", "C.BIN"});
  EXPECT_EQ(more.status, 1);
  EXPECT_NE(more.err.find("C.BIN: does not fit: with the 2 files before it, the files need 708 sectors; a single-density "
                          "image holds 707 as DOS 2 counts them"),
            std::string::npos)
      << more.err;
  EXPECT_EQ(ReadHostFile("DOS2.ATR"), full);
}

TEST(ImageRewrite, ThroughSymbolicLinksTheImageTheyPointToChanges) {
  ScratchDir dir;
  fs::create_directories("disks/real");
  WriteHostFile("A.BIN", PatternBytes(100));
  WriteHostFile("B.BIN", PatternBytes(200));
  ASSERT_EQ(RunTool({"create", "disks/real/GAMES.ATR", "A.BIN"}).status, 0);
  fs::create_symlink("real/GAMES.ATR", "disks/LINK.ATR");
  fs::create_symlink("disks/LINK.ATR", "SECOND.ATR");  // a link to a link
  ToolRun a = RunTool({"add", "SECOND.ATR", "B.BIN"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, "added 1 file to SECOND.ATR: single density, 2 files, 3 of 708 sectors used\n");
  EXPECT_TRUE(fs::is_symlink("SECOND.ATR"));
  EXPECT_TRUE(fs::is_symlink("disks/LINK.ATR"));
  EXPECT_EQ(ListedNames("disks/real/GAMES.ATR"), (std::vector<std::string>{"A.BIN", "B.BIN"}));
  ASSERT_EQ(RunTool({"delete", "disks/LINK.ATR", "A.BIN"}).status, 0);
  EXPECT_TRUE(fs::is_symlink("disks/LINK.ATR"));
  EXPECT_EQ(ListedNames("disks/real/GAMES.ATR"), (std::vector<std::string>{"B.BIN"}));
  for (const auto& e : fs::recursive_directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind(".orbisdisk-", 0), 0u) << e.path();
}

TEST(ImageRewrite, DeleteTakesTheQuotedStoredFormAndEntryNumbers) {
  ScratchDir dir;
  for (const char* f : {"ESC.COM", "DOTS", "C1", "C2", "HASH3", "OK.BIN"}) WriteHostFile(f, PatternBytes(20));
  // The listing names a name DOS would not take in quotes, with its blanks: "?A      .   ".
  ASSERT_EQ(RunTool({"create", "N.ATR", "ESC.COM", "DOTS", "C1", "C2", "HASH3", "OK.BIN"}).status, 0);
  std::vector<uint8_t> image = ReadHostFile("N.ATR");
  const DensityLayout& l = LayoutOf(kSingleDensity);
  auto rename = [&](int index, const std::string& name) {
    std::copy(name.begin(), name.end(), image.begin() + static_cast<long>(DirectoryEntryRecord(l, index)) * kRecordSize + 5);
  };
  rename(0, "\x1b[2J    COM");  // names nobody can type: control bytes, "..", two that print alike
  rename(1, "..         ");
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
    WriteHostFile("N.ATR", image);
    std::vector<std::string> args = {"delete", "N.ATR"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::vector<std::string> listed = ListedNames("N.ATR");  // each up to its first blank
    if (c.status == 0) {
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
