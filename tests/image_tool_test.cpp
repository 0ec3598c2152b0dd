// orbisdisk-image: create, list and extract through RunImageTool, with their refusals and
// exit statuses.
#include "image/image_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "image_test_support.h"

namespace orbis {
namespace {

using namespace imagetest;

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun Tool(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = RunImageTool(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(ImageTool, CreateListExtractRoundTrip) {
  ScratchDir dir;
  WriteHostFile("my long name.bin", PatternBytes(5000));
  WriteHostFile("readme.txt", PatternBytes(3));
  WriteHostFile("EMPTY", {});
  ToolRun c = Tool({"create", "-d", "double", "disk.atr", "my long name.bin", "README.TXT", "empty"});
  ASSERT_EQ(c.status, 0) << c.err;
  ASSERT_EQ(ReadHostFile("DISK.ATR").size(), 184336u);
  ToolRun l = Tool({"list", "DISK.ATR"});
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(l.out,
            "density: double\n"
            "total sectors: 706\n"
            "free sectors: 684\n"
            " 1 MYLONG~1.BIN    20     4\n"
            " 2 README  .TXT     1    24\n"
            " 3 EMPTY   .        1    25\n");
  EXPECT_EQ(Tool({"list", "./DISK.ATR"}).out, l.out);  // a path is taken as it stands
  EXPECT_EQ(Tool({"list", "./disk.atr"}).status, 1);
  // The image is found where the command starts; -C names where the files go.
  std::filesystem::create_directory("out");
  ToolRun x = Tool({"extract", "disk.atr", "-C", "out"});
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_FALSE(HostFileExists("DISK.ATR"));  // out/ is now the current directory
  EXPECT_EQ(ReadHostFile("MYLONG~1.BIN"), PatternBytes(5000));
  EXPECT_EQ(ReadHostFile("README.TXT"), PatternBytes(3));
  EXPECT_TRUE(HostFileExists("EMPTY"));
  EXPECT_TRUE(ReadHostFile("EMPTY").empty());
}

TEST(ImageTool, ExtractNamedEntriesOnly) {
  ScratchDir dir;
  WriteHostFile("A.BIN", PatternBytes(10));
  WriteHostFile("B.BIN", PatternBytes(20));
  ASSERT_EQ(Tool({"create", "-d", "enhanced", "X.ATR", "A.BIN", "B.BIN"}).status, 0);
  std::filesystem::remove("A.BIN");
  std::filesystem::remove("B.BIN");
  ToolRun x = Tool({"extract", "X.ATR", "b.bin", "NOPE.BIN"});
  EXPECT_EQ(x.status, 1);
  EXPECT_NE(x.err.find("NOPE.BIN: not in the image"), std::string::npos) << x.err;
  EXPECT_EQ(ReadHostFile("B.BIN"), PatternBytes(20));
  EXPECT_FALSE(HostFileExists("A.BIN"));
}

TEST(ImageTool, RefusalsAndUsage) {
  ScratchDir dir;
  WriteHostFile("BIG.BIN", PatternBytes(125u * 700));
  WriteHostFile("MORE.BIN", PatternBytes(125u * 9));
  WriteHostFile("HUGE.BIN", PatternBytes(178619));
  WriteHostFile("TOOLARGE.BIN", PatternBytes(184337));
  WriteHostFile("IMAGE.ATR", PatternBytes(50));
  WriteHostFile("NOTIMG.ATR", PatternBytes(92176));
  std::filesystem::create_directory("SUB");
  ASSERT_EQ(Tool({"create", "GOOD.ATR", "MORE.BIN"}).status, 0);
  for (int i = 0; i < 65; ++i) WriteHostFile("N" + std::to_string(i), {1});
  std::vector<std::string> many = {"create", "-d", "double", "M.ATR"};
  for (int i = 0; i < 65; ++i) many.push_back("N" + std::to_string(i));
  struct Case { std::vector<std::string> args; int status; const char* message; };
  const std::vector<Case> cases = {
      {{"create", "IMAGE.ATR", "BIG.BIN", "MORE.BIN"}, 1, "709 SECTORS, SINGLE DENSITY HOLDS 708"},
      {{"create", "-d", "enhanced", "IMAGE.ATR", "BIG.BIN", "BIG.BIN"}, 1, "named twice"},
      {{"create", "-d", "double", "IMAGE.ATR", "HUGE.BIN"}, 1, "FILE IS TOO BIG: HUGE.BIN"},
      {{"create", "IMAGE.ATR", "TOOLARGE.BIN"}, 1, "FILE IS TOO BIG"},
      {{"create", "IMAGE.ATR", "IMAGE.ATR"}, 1, "IS THE IMAGE BEING WRITTEN"},
      {{"create", "IMAGE.ATR", "SUB"}, 1, "is a directory"},
      {{"create", "IMAGE.ATR", "GHOST.BIN"}, 1, "no such file"},
      {many, 1, "MAXIMUM NUMBER OF FILES IS 64"},
      {{"create", "-d", "quad", "IMAGE.ATR", "BIG.BIN"}, 2, "-d takes"},
      {{"create", "IMAGE.ATR"}, 2, "at least one file"},
      {{"list"}, 2, "one image name"},
      {{"list", "BIG.BIN"}, 1, "not an ATR image"},
      {{"list", "NOTIMG.ATR"}, 1, "no signature"},
      {{"extract"}, 2, "needs an image"},
      {{"extract", "GOOD.ATR", "-C", "NOWHERE"}, 1, "cannot change into"},
      {{"extract", "IMAGE.ATR", "-C", "SUB"}, 1, "not an ATR image"},
      {{"frobnicate"}, 2, "unknown command"},
      {{}, 2, "a command is needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadHostFile("IMAGE.ATR"), PatternBytes(50));
    EXPECT_FALSE(HostFileExists("M.ATR"));
  }
  ToolRun help = Tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: orbisdisk-image create"), std::string::npos);
}

TEST(ImageTool, DamagedEntryGivesStatusOne) {
  ScratchDir dir;
  WriteHostFile("A.BIN", PatternBytes(300));
  WriteHostFile("B.BIN", PatternBytes(30));
  ASSERT_EQ(Tool({"create", "IMG.ATR", "A.BIN", "B.BIN"}).status, 0);
  std::vector<uint8_t> img = ReadHostFile("IMG.ATR");
  img[static_cast<size_t>(ByteOfSector(LayoutOf(kSingleDensity), 5)) + 126] = 4;  // 5 links back to 4
  WriteHostFile("IMG.ATR", img);
  std::filesystem::remove("A.BIN");
  std::filesystem::remove("B.BIN");
  ToolRun x = Tool({"extract", "IMG.ATR"});
  EXPECT_EQ(x.status, 1);
  EXPECT_NE(x.err.find("A.BIN: DAMAGED, SECTOR CHAIN LOOPS AT SECTOR 4"), std::string::npos) << x.err;
  EXPECT_FALSE(HostFileExists("A.BIN"));
  EXPECT_EQ(ReadHostFile("B.BIN"), PatternBytes(30));
}

TEST(ImageTool, ListsTheFixtureImages) {
  std::filesystem::path folder = ORBIS_SHARED_FIXTURES;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "fixture folder " << folder << " is absent";
  ScratchDir dir;
  std::filesystem::copy_file(folder / "dos2-sd-nul-names.atr", "NUL.ATR");
  ToolRun l = Tool({"list", "NUL.ATR"});
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(l.out,
            "density: single\ntotal sectors: 707\nfree sectors: 707\n"
            " 1 F1      .BIN     1     4\n 2 F125    .BIN     1     5\n 3 F126    .BIN     2     6\n"
            " 4 F250    .BIN     2     8\n 5 F5000   .BIN    40    10\n 6 F50000  .BIN   400    50\n");
  ToolRun x = Tool({"extract", "NUL.ATR", "F1.BIN", "f50000.bin"});
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(ReadHostFile("F1.BIN"), PatternBytes(1));
  EXPECT_EQ(ReadHostFile("F50000.BIN"), PatternBytes(50000));
}

}  // namespace
}  // namespace orbis
