// orbisdisk-image add and delete: a fixture image with a file added and one deleted extracts to
// the bytes it should, its other entries kept in their order; every refusal leaves the image as
// it was, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "image/atr_format.h"
#include "image_test_support.h"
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

TEST(ImageRewrite, AddToAFixtureDeleteOneExtractAll) {
  fs::path folder = ORBIS_SHARED_FIXTURES;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "fixture folder " << folder << " is absent";
  for (const char* fixture : {"dos2-sd.atr", "dos2-sd-nul-names.atr", "dos2-sd-empty-start0.atr"}) {
    SCOPED_TRACE(fixture);
    ScratchDir dir;
    fs::copy_file(folder / fixture, "DISK.ATR");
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
      if (std::string(fixture) != "dos2-sd-nul-names.atr" || std::string(n) != "F0.BIN") before.push_back(n);
    before.push_back("ADDEDO~1.BIN");
    EXPECT_EQ(ListedNames("DISK.ATR"), before);
    fs::create_directory("out");
    ToolRun x = RunTool({"extract", "DISK.ATR", "-C", "out"});
    fs::current_path("..");
    ASSERT_EQ(x.status, 0) << x.err;
    for (int n : {1, 126, 250, 5000, 50000}) EXPECT_EQ(ReadHostFile("out/F" + std::to_string(n) + ".BIN"), PatternBytes(n));
    EXPECT_FALSE(HostFileExists("out/F125.BIN"));
    EXPECT_EQ(ReadHostFile("out/ADDEDO~1.BIN"), PatternBytes(777, 3));
    ToolRun c = RunTool({"check", "DISK.ATR"});
    EXPECT_EQ(c.status, 0) << c.out;
    EXPECT_EQ(c.out, "DISK.ATR: single density, clean\n");  // rewritten in this program's layout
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
      {{"add", "DISK.ATR", "BIG.BIN", "BIG2.BIN"}, "the files need 1424 sectors; enhanced density holds 1010"},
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

}  // namespace
}  // namespace orbis
