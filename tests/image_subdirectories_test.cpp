// MyDOS sub-directories in orbisdisk-image: list shows them and their files with paths
// (GAMES>PAC.COM), --json likewise; extract writes a sub-directory's files into a directory of its
// name, never outside the target, never over a file or through a link in the way, and a
// sub-directory inside itself is read once; delete takes a path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "atr_builder.h"
#include "image_test_support.h"
#include "json_reader.h"
#include "tool_run.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
namespace atr = testing::atr;
using namespace imagetest;
using testing::RunTool;
using testing::ToolRun;

// Gives each test a new builder of one known tree. The numbers expected below come from its
// layout: README.TXT starts at sector 4, GAMES takes sectors 6 to 13, PAC.COM starts at 14, ARCADE
// at 17, INV.COM at 25 and DOCS at 376. Moving anything in the shared tree breaks these tests.
atr::Builder Tree() { return atr::GamesTree(atr::kSingle); }

TEST(ImageSubdirectories, ListShowsThemWithPaths) {
  ScratchDir dir;
  WriteHostFile("T.ATR", Tree().Finish());
  ToolRun l = RunTool({"list", "T.ATR"});
  ASSERT_EQ(l.status, 0) << l.err;
  // Cuts off the density and sector totals, so only the table is compared. Each directory's
  // contents follow it directly, before the next entry of its parent.
  EXPECT_EQ(l.out.substr(l.out.find("NAME")),
            "NAME                  SECTORS START  BYTES\n"
            "README.TXT                  2     4  140\n"
            "GAMES                       8     6  sub-directory\n"
            "GAMES>PAC.COM               3    14  251\n"
            "GAMES>ARCADE                8    17  sub-directory\n"
            "GAMES>ARCADE>INV.COM        1    25  30\n"
            "DOCS                        8   376  sub-directory\n");
  ToolRun j = RunTool({"list", "--json", "T.ATR"});
  ASSERT_EQ(j.status, 0);
  bool ok = false;
  testing::JsonValue doc = testing::JsonReader(j.out).Read(ok);
  ASSERT_TRUE(ok) << j.out;
  const auto& entries = doc["entries"].items;
  // The tree comes as one flat array in the order of the plain listing, so index 2 is PAC.COM and
  // index 3 is ARCADE.
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[2]["name"].text, "PAC.COM");
  EXPECT_EQ(entries[2]["path"].text, "GAMES>PAC.COM");
  // The kind is checked apart from the value, so that "directory" must be a real JSON false and
  // not some other kind of value.
  EXPECT_EQ(entries[2]["directory"].kind, testing::JsonValue::kBool);
  EXPECT_FALSE(entries[2]["directory"].boolean);
  EXPECT_EQ(entries[2]["bytes"].number, 251);
  EXPECT_TRUE(entries[3]["directory"].boolean);
  // A directory has no byte count; null stands where the plain listing says "sub-directory".
  EXPECT_TRUE(entries[3]["bytes"].IsNull());
}

TEST(ImageSubdirectories, ExtractWritesThemIntoDirectoriesOfTheirNames) {
  ScratchDir dir;
  WriteHostFile("T.ATR", Tree().Finish());
  // The target of -C must exist beforehand; extract makes directories only below it.
  fs::create_directory("all");
  ToolRun x = RunTool({"extract", "T.ATR", "-C", "all"});
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(x.out, "extracted README.TXT (140 bytes)\nextracted GAMES (sub-directory)\n"
                   "extracted GAMES>PAC.COM (251 bytes)\nextracted GAMES>ARCADE (sub-directory)\n"
                   "extracted GAMES>ARCADE>INV.COM (30 bytes)\nextracted DOCS (sub-directory)\n");
  EXPECT_EQ(ReadHostFile("all/README.TXT"), PatternBytes(140));
  EXPECT_EQ(ReadHostFile("all/GAMES/PAC.COM"), PatternBytes(251, 1));
  EXPECT_EQ(ReadHostFile("all/GAMES/ARCADE/INV.COM"), PatternBytes(30, 2));
  // DOCS holds no files, yet its directory is made.
  EXPECT_TRUE(fs::is_directory("all/DOCS"));
  // A sub-directory asked for brings what it holds; a path brings one file.
  fs::create_directory("some");
  // Neither argument names GAMES itself, but both files land below some/GAMES, so missing parents
  // are made. The lower-case path shows that case does not matter.
  ToolRun s = RunTool({"extract", "T.ATR", "-C", "some", "games>arcade", "GAMES>PAC.COM"});
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(ReadHostFile("some/GAMES/PAC.COM"), PatternBytes(251, 1));
  EXPECT_EQ(ReadHostFile("some/GAMES/ARCADE/INV.COM"), PatternBytes(30, 2));
  EXPECT_FALSE(fs::exists("some/README.TXT"));
  EXPECT_FALSE(fs::exists("some/DOCS"));
  ToolRun none = RunTool({"extract", "T.ATR", "PAC.COM"});  // not at the top
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "orbisdisk-image: PAC.COM: not in the image\n");
}

TEST(ImageSubdirectories, WhatStandsInTheWayIsNeitherReplacedNorFollowed) {
  ScratchDir dir;
  WriteHostFile("T.ATR", Tree().Finish());
  fs::create_directories("outside");
  fs::create_directories("file/x");
  WriteHostFile("file/x/GAMES", PatternBytes(7));  // a file where the directory would go
  fs::create_directories("link");
  // The link text is resolved from link/, so it reaches the existing directory outside/. With a
  // dangling link, the emptiness check at the end would prove little.
  fs::create_directory_symlink("../outside", "link/GAMES");  // a link out of the target
  for (const char* target : {"file/x", "link"}) {
    SCOPED_TRACE(target);
    ToolRun x = RunTool({"extract", "T.ATR", "-C", target});
    EXPECT_EQ(x.status, 1);
    std::string what = std::string(target) == "link" ? "a symbolic link" : "a file";
    EXPECT_NE(x.err.find("GAMES: not extracted: " + what + " of that name is in the way\n"), std::string::npos) << x.err;
    // One blocked directory fails everything below it, each file reported with its own parent,
    // while DOCS beside it is still extracted.
    EXPECT_NE(x.err.find("GAMES>PAC.COM: not extracted: its directory GAMES could not be made\n"), std::string::npos);
    EXPECT_NE(x.err.find("GAMES>ARCADE>INV.COM: not extracted: its directory GAMES>ARCADE could not be made\n"),
              std::string::npos);
    EXPECT_NE(x.out.find("extracted DOCS (sub-directory)"), std::string::npos);
  }
  EXPECT_EQ(ReadHostFile("file/x/GAMES"), PatternBytes(7));
  EXPECT_TRUE(fs::is_empty("outside"));
}

TEST(ImageSubdirectories, NamesThatLeadOutAndLoopsAreReadOnceAndNotFollowed) {
  ScratchDir dir;
  atr::Builder b = Tree();
  // Names are the 11 raw bytes of an entry, blank-filled and without the dot. Entries 0 to 2 of
  // the top directory are taken, so 3 and 4 are used; a directory fills 8 sectors, hence 384, then
  // 392, with the file data from 400.
  b.Subdirectory(361, 3, "..         ", 384);
  b.File(384, 0, "ESCAPE  TXT", 0x42, {400}, PatternBytes(10, 3));
  b.Subdirectory(361, 4, "A/B        ", 392);
  b.File(392, 0, "ESCAPE  TXT", 0x42, {401}, PatternBytes(10, 4));
  // Following this entry would go from GAMES to ARCADE to BACK and round again without end.
  b.Entry(17, 1, 0x10, "BACK       ", 8, 6);  // GAMES>ARCADE>BACK is GAMES again
  WriteHostFile("T.ATR", b.Finish());
  ToolRun l = RunTool({"list", "T.ATR"});
  ASSERT_EQ(l.status, 0) << l.err;
  // The newline and the blank around the path tie the match to the start of a row and to the whole
  // name.
  const size_t back = l.out.find("\nGAMES>ARCADE>BACK ");
  ASSERT_NE(back, std::string::npos) << l.out;
  const std::string line = l.out.substr(back + 1, l.out.find('\n', back + 1) - back - 1);
  // The path is 17 characters long, so the search starts just behind it and skips the padding,
  // whatever the column width.
  EXPECT_EQ(line.substr(line.find_first_not_of(' ', 17)),
            "8     6  sub-directory, not read: its sectors 6 to 13 are those of a directory read already");
  // Two levels deep, so that a followed ".." would drop ESCAPE.TXT into in/, where the test can
  // look for it.
  fs::create_directories("in/deep");
  ToolRun x = RunTool({"extract", "T.ATR", "-C", "in/deep"});
  EXPECT_EQ(x.status, 1);
  EXPECT_NE(x.err.find("\"..      .   \": not extracted: not a valid 8.3 name\n"), std::string::npos) << x.err;
  EXPECT_NE(x.err.find("\"A/B     .   \": not extracted: not a valid 8.3 name\n"), std::string::npos) << x.err;
  EXPECT_NE(x.err.find("GAMES>ARCADE>BACK: not extracted: a sub-directory that cannot be read"), std::string::npos);
  EXPECT_FALSE(fs::exists("in/ESCAPE.TXT"));
  EXPECT_FALSE(fs::exists("ESCAPE.TXT"));
  EXPECT_FALSE(fs::exists("in/deep/A"));
  // The refused entries make the exit status 1 but do not stop the sound ones from being written.
  EXPECT_EQ(ReadHostFile("in/deep/GAMES/ARCADE/INV.COM"), PatternBytes(30, 2));
  ToolRun c = RunTool({"check", "T.ATR"});
  EXPECT_NE(c.out.find("problem: GAMES>ARCADE>BACK: a sub-directory that cannot be read"), std::string::npos) << c.out;
}

TEST(ImageSubdirectories, DeleteTakesAPathAndLeavesSubdirectoriesAlone) {
  ScratchDir dir;
  // Kept to show that the refused delete leaves the image the same byte for byte.
  const std::vector<uint8_t> tree = Tree().Finish();
  WriteHostFile("T.ATR", tree);
  ToolRun sub = RunTool({"delete", "T.ATR", "GAMES"});
  EXPECT_EQ(sub.status, 1);
  EXPECT_EQ(sub.err, "orbisdisk-image: GAMES: is a sub-directory; delete deletes files; nothing was changed\n");
  EXPECT_EQ(ReadHostFile("T.ATR"), tree);
  ToolRun d = RunTool({"delete", "T.ATR", "games>pac.com"});
  ASSERT_EQ(d.status, 0) << d.err;
  // The 27 sectors are three directories of 8, two for README.TXT and one for INV.COM; the 3 of
  // PAC.COM are free again.
  EXPECT_EQ(d.out, "deleted GAMES>PAC.COM from T.ATR: single density, 2 files, 27 of 708 sectors used\n");
  std::vector<atr::Listed> now = atr::ListTree(ReadHostFile("T.ATR"), atr::kSingle);
  // Six entries less one; ARCADE moves up from index 3 to 2.
  ASSERT_EQ(now.size(), 5u);
  EXPECT_EQ(now[2].path, "GAMES>ARCADE");
  EXPECT_EQ(RunTool({"check", "T.ATR"}).status, 0);
}

}  // namespace
}  // namespace orbis
