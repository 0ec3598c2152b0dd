// orbisdisk-image through RunImageTool: a table of argument lists with their output and exit
// status (paths in other directories, image names with blanks and letters outside ASCII, stored
// names that clash, hostile names from images and from the host), list --json read back, names
// outside ASCII both ways, and the words of a full disk during create and extract.
#include "tool/image_tool.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "atr_builder.h"
#include "dos/program_version.h"
#include "image/atr_format.h"
#include "image/printable_text.h"
#include "image_test_support.h"
#include "json_reader.h"
#include "tool_run.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
using namespace imagetest;
using testing::JsonReader;
using testing::JsonValue;
using testing::AsciiOnly;
using testing::PrintableUtf8;
using testing::RunTool;
using testing::ToolRun;

// Any file the program left behind while writing.
bool TemporaryFilesLeft() {
  // The search starts at the current directory and goes down, so a test must have returned to the
  // top of its scratch directory before calling this. After `extract -C` without that step, only
  // the target directory would be searched.
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.path().filename().string().rfind(".orbisdisk-", 0) == 0) return true;
  return false;
}

// Gives entry `index` of a single-density image the 11 name bytes `name`.
void RenameEntry(std::vector<uint8_t>& image, int index, const std::string& name) {
  // The entry's record number times the record size gives its offset in the image file. The name
  // field starts 5 bytes into the entry, so the flags, sector count and start sector before it
  // stay as create wrote them.
  size_t at = static_cast<size_t>(DirectoryEntryRecord(LayoutOf(kSingleDensity), index)) * kRecordSize + 5;
  // Exactly 11 bytes are copied, 8 of name and 3 of extension without a dot, so `name` must hold
  // at least 11. Names are taken as raw bytes, with no padding, capitals or checks, which lets a
  // test plant names that create would not store.
  std::memcpy(image.data() + at, name.data(), 11);
}

// One run of the tool and what it must give. In these tables status 0 means done, 1 means that a
// file, name or image was refused or found bad, and 2 means that the arguments themselves were not
// understood.
struct Case {
  std::vector<std::string> args;
  int status;
  std::string out;  // the whole of stdout, or with a leading '~' a part of it
  // Unlike `out`, this is matched as a part without any '~', since messages may carry more around
  // the words that matter.
  std::string err;  // a part of stderr ("" when it must be empty)
};

// Compares one run with its table row. The output is compared even when the status is already
// wrong, because EXPECT carries on, so a failing row shows both streams.
void Expect(const Case& c, const ToolRun& r) {
  EXPECT_EQ(r.status, c.status);
  // The '~' is dropped before the search. A row with an empty `out` takes the other branch and
  // demands that stdout be empty, so a failing command that also prints to stdout is noticed.
  if (!c.out.empty() && c.out[0] == '~') {
    EXPECT_NE(r.out.find(c.out.substr(1)), std::string::npos) << r.out;
  } else {
    EXPECT_EQ(r.out, c.out);
  }
  if (c.err.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // Holds for every row, whatever text it expects: names from the command line, the host or an
  // image must not reach the terminal with raw control characters in them.
  EXPECT_TRUE(PrintableUtf8(r.out)) << r.out;
  EXPECT_TRUE(PrintableUtf8(r.err)) << r.err;
}

TEST(ImageTool, CommandTable) {
  ScratchDir dir;
  const std::string here = fs::current_path().string();
  fs::create_directories("src dir");
  fs::create_directories("out dir");
  fs::create_directories("hostile out");
  fs::create_directories("a");
  fs::create_directories("b");
  fs::create_directory("SUB");
  fs::create_directories("in the way/GAME.COM");
  WriteHostFile("src dir/game.com", PatternBytes(300));
  WriteHostFile("src dir/readme.txt", PatternBytes(3));
  WriteHostFile("src dir/my long name.bin", PatternBytes(5000));
  WriteHostFile("EMPTY", {});
  WriteHostFile("a/GAME.COM", PatternBytes(10));
  WriteHostFile("b/game.com", PatternBytes(11));
  WriteHostFile("BIG.BIN", PatternBytes(125u * 700));
  WriteHostFile("MORE.BIN", PatternBytes(125u * 9));
  WriteHostFile("HUGE.BIN", PatternBytes(178619));
  WriteHostFile("TOOLARGE.BIN", PatternBytes(184337));
  WriteHostFile("MAX.BIN", PatternBytes(184336));
  WriteHostFile("ONE.BYTE", PatternBytes(1));
  WriteHostFile("\x1b]0;owned\a.bin", PatternBytes(184337));  // a host name that would set a title
  WriteHostFile("IMAGE.ATR", PatternBytes(50));
  WriteHostFile("NOTIMG.ATR", std::vector<uint8_t>(92176));
  for (int i = 0; i < 65; ++i) WriteHostFile("N" + std::to_string(i), {1});
  std::vector<std::string> many = {"create", "-d", "double", "M.ATR"};
  for (int i = 0; i < 65; ++i) many.push_back("N" + std::to_string(i));
  // An image whose entries are named with an 8-bit CSI, an 8-bit title string, ESC and DEL.
  ASSERT_EQ(RunTool({"create", "hostile.atr", "EMPTY", "src dir/readme.txt", "a/GAME.COM", "b/game.com"}).status, 1);
  ASSERT_EQ(RunTool({"create", "hostile.atr", "EMPTY", "src dir/readme.txt", "a/GAME.COM", "MORE.BIN"}).status, 0);
  std::vector<uint8_t> hostile = ReadHostFile("hostile.atr");
  RenameEntry(hostile, 0, "\x9B" "31m    BIN");
  RenameEntry(hostile, 1, "\x9D" "0;X\x9C   TXT");
  RenameEntry(hostile, 2, "\x1B[2J    COM");
  RenameEntry(hostile, 3, "A\x7F" "B     BIN");
  WriteHostFile("hostile.atr", hostile);

  const std::string games =
      "density: single\n"
      "total sectors: 708\n"
      "free sectors: 703\n"
      "NAME           SECTORS START  BYTES\n"
      "GAME.COM             3     4  300\n"
      "README.TXT           1     7  3\n"
      "EMPTY                1     8  0\n";
  const std::vector<Case> cases = {
      // create: FILEs anywhere, IMAGE a host name as it stands
      {{"create", "GAMES.ATR", "src dir/game.com", here + "/src dir/readme.txt", "EMPTY"}, 0,
       "created GAMES.ATR: single density, 3 files, 5 of 708 sectors used\n", ""},
      {{"create", "-d", "double", "out dir/my image.atr", "src dir/my long name.bin"}, 0,
       "created out dir/my image.atr: double density, 1 file, 20 of 706 sectors used\n", ""},
      {{"create", "-d", "enhanced", "\xC3\xA9t\xC3\xA9.ATR", "EMPTY"}, 0,
       "created \xC3\xA9t\xC3\xA9.ATR: enhanced density, 1 file, 1 of 1011 sectors used\n", ""},
      {{"create", "DUP.ATR", "a/GAME.COM", "b/game.com"}, 1, "", "a/GAME.COM and b/game.com would both be stored as GAME.COM"},
      // the limits, said as they are: the file alone, or with those before it, in the density asked for
      {{"create", "NEW.ATR", "BIG.BIN", "MORE.BIN"}, 1, "",
       "MORE.BIN: does not fit: with the 1 file before it, the files need 709 sectors; a single-density image holds 708"},
      {{"create", "NEW.ATR", "MAX.BIN"}, 1, "", "MAX.BIN: too big: 184336 bytes take 1475 sectors; a single-density image holds 708"},
      {{"create", "-d", "enhanced", "NEW.ATR", "MAX.BIN"}, 1, "", "1475 sectors; an enhanced-density image holds 1010"},
      {{"create", "-d", "double", "NEW.ATR", "HUGE.BIN"}, 1, "",
       "HUGE.BIN: too big: 178619 bytes take 707 sectors; a double-density image holds 706"},
      {{"create", "-d", "enhanced", "NEW.ATR", "BIG.BIN", "BIG.BIN"}, 1, "", "BIG.BIN: named twice"},
      {{"create", "NEW.ATR", "TOOLARGE.BIN"}, 1, "", "TOOLARGE.BIN: too big: 184337 bytes (files of at most 184336 bytes"},
      {{"create", "NEW.ATR", "\x1b]0;owned\a.bin"}, 1, "", "?]0;owned?.bin: too big"},
      {{"create", "-f", "IMAGE.ATR", "IMAGE.ATR"}, 1, "", "IMAGE.ATR: is the image being written"},
      {{"create", "NEW.ATR", "SUB"}, 1, "", "SUB: is a directory"},
      {{"create", "NEW.ATR", "GHOST.BIN"}, 1, "", "GHOST.BIN: no such file"},
      {{"create", "NEW.ATR", "gh\x1b[8most.bin"}, 1, "", "gh?[8most.bin: no such file"},
      {{"create", "nowhere/X.ATR", "EMPTY"}, 1, "", "nowhere: no such directory"},
      {{"create", "no\x9bwhere/X.ATR", "EMPTY"}, 1, "", "no?where: no such directory"},
      {{"create", "SUB", "EMPTY"}, 1, "", "SUB: is a directory"},
      {many, 1, "", "an image holds at most 64 files; these are 65"},
      {{"create", "-d", "quad", "IMAGE.ATR", "BIG.BIN"}, 2, "", "-d takes single, enhanced or double"},
      {{"create", "IMAGE.ATR"}, 2, "", "at least one file"},
      // list: a path as given, or a bare name by its host name or its short name in any case
      {{"list", "GAMES.ATR"}, 0, games, ""},
      {{"list", "games.atr"}, 0, games, ""},
      {{"list", here + "/GAMES.ATR"}, 0, games, ""},
      {{"list", "./games.atr"}, 1, "", "./games.atr: no such file"},
      {{"list", "out dir/my image.atr"}, 0, "~MYLONG~1.BIN        20     4  5000\n", ""},
      {{"list", "\xC3\xA9t\xC3\xA9.ATR"}, 0, "~density: enhanced\n", ""},
      {{"list", "hostile.atr"}, 0, "~\xC2\xA2" "31M.BIN", ""},
      {{"list", "hostile.atr"}, 0, "~\"?[2J    .COM\"", ""},
      {{"list"}, 2, "", "list takes one image name"},
      {{"list", "BIG.BIN"}, 1, "", "BIG.BIN: not an ATR image (87500 bytes"},
      {{"list", "NOTIMG.ATR"}, 1, "", "NOTIMG.ATR: not an ATR image (no ATR signature)"},
      {{"list", "SUB"}, 1, "", "SUB: is a directory"},
      {{"list", "\x1b[2Jgone.atr"}, 1, "", "?[2Jgone.atr: no such file"},
      // extract: into DIR, the named entries in any case, names outside the image reported
      {{"extract", "GAMES.ATR", "-C", "out dir", "game.com", "NOPE.BIN", "n\ape"}, 1, "extracted GAME.COM (300 bytes)\n",
       "n?pe: not in the image"},
      {{"extract", "GAMES.ATR", "-C", "in the way", "GAME.COM"}, 1, "", "GAME.COM: not extracted: is a directory"},
      {{"extract", "GAMES.ATR", "-C", "NOWHERE"}, 1, "", "NOWHERE: cannot change into it: no such directory"},
      {{"extract", "GAMES.ATR", "-C", "\x1b[31mred"}, 1, "", "?[31mred: cannot change into it"},
      {{"extract", "hostile.atr", "-C", "hostile out"}, 1, "~extracted \xC2\xA2" "31M.BIN (0 bytes)\n",
       "\"?[2J    .COM\": not extracted: not a valid 8.3 name"},
      {{"extract", "IMAGE.ATR", "-C", "SUB"}, 1, "", "IMAGE.ATR: not an ATR image (50 bytes"},
      {{"extract"}, 2, "", "extract needs an image name"},
      // check
      {{"check", "GAMES.ATR"}, 0, "GAMES.ATR: single density, clean\n", ""},
      {{"check", "hostile.atr"}, 1, "~problem: \"?[2J    .COM\": not a valid 8.3 name", ""},
      {{"check", "IMAGE.ATR"}, 1, "~problem: the file has 50 bytes", ""},
      {{"check", "ONE.BYTE"}, 1, "problem: the file has 1 byte; images have 92176, 133136, 143376, 183952 or 184336\n"
                                 "ONE.BYTE: 1 problem\n", ""},
      {{"check", "GHOST.ATR"}, 1, "", "GHOST.ATR: cannot be checked: no such file"},
      {{"check", "SUB"}, 1, "", "SUB: cannot be checked: is a directory"},
      {{"check", "NOTIMG.ATR"}, 1, "~problem: the header does not begin with the ATR signature", ""},
      {{"check"}, 2, "", "check takes one image name"},
      // the rest
      {{"frobnicate"}, 2, "", "unknown command frobnicate"},
      {{"--frob"}, 2, "", "unknown option --frob"},
      {{"\x1b[31m"}, 2, "", "unknown command ?[31m"},
      {{}, 2, "", "a command is needed"},
      {{"--version"}, 0, "orbisdisk-image " + std::string(kProgramVersion) + "\n", ""},
      {{"list", "--help"}, 0, "~usage: orbisdisk-image create", ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Expect(c, RunTool(c.args));
  }
  EXPECT_EQ(ReadHostFile("IMAGE.ATR"), PatternBytes(50));
  EXPECT_TRUE(HostFileExists("out dir/my image.atr"));
  EXPECT_TRUE(HostFileExists("\xC3\xA9t\xC3\xA9.ATR"));
  EXPECT_FALSE(HostFileExists("MYIMAGE.ATR"));
  EXPECT_FALSE(HostFileExists("DUP.ATR"));
  EXPECT_FALSE(HostFileExists("M.ATR"));
  EXPECT_FALSE(HostFileExists("NEW.ATR"));
  EXPECT_EQ(ReadHostFile("out dir/GAME.COM"), PatternBytes(300));
  EXPECT_FALSE(HostFileExists("out dir/README.TXT"));
  EXPECT_EQ(ReadHostFile("hostile out/\xC2\xA2" "31M.BIN"), std::vector<uint8_t>{});
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST(ImageTool, ListJsonReadsBack) {
  ScratchDir dir;
  WriteHostFile("f1.bin", PatternBytes(250));
  WriteHostFile("Long Name.txt", PatternBytes(2000));
  // 250 bytes fit in one double-density sector of 253, so f1.bin takes sector 4. The 2000 bytes of
  // the second file take 8 sectors, 5 to 12.
  ASSERT_EQ(RunTool({"create", "-d", "double", "J.ATR", "f1.bin", "Long Name.txt"}).status, 0);
  std::vector<uint8_t> image = ReadHostFile("J.ATR");
  // A second entry whose chain loops, named with a quote and a backslash.
  const DensityLayout& d = LayoutOf(kDoubleDensity);
  // Index 1 is the second entry. Only its name is overwritten, so its start sector 5 and its
  // sector count stay valid and the damage lies in the chain alone.
  size_t second = static_cast<size_t>(DirectoryEntryRecord(d, 1)) * kRecordSize;
  std::memcpy(image.data() + second + 5, "A\"B\\C   TXT", 11);
  // Byte 254 of the 256-byte sector holds the low part of the link to the next sector. The chain
  // now runs 5, 6, 5, so a reader that followed links without a check would never end.
  image[static_cast<size_t>(ByteOfSector(d, 6)) + 254] = 5;  // sector 6 links to 5
  WriteHostFile("J.ATR", image);
  ToolRun r = RunTool({"list", "--json", "J.ATR"});
  // A damaged entry is reported inside the document and does not make list fail.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(PrintableUtf8(r.out));
  // Set by the reader. Without this check a malformed document could show up as a row of confusing
  // mismatches further down.
  bool ok = false;
  JsonValue doc = JsonReader(r.out).Read(ok);
  ASSERT_TRUE(ok) << r.out;
  EXPECT_EQ(doc["image"].text, "J.ATR");
  EXPECT_EQ(doc["density"].text, "double");
  EXPECT_EQ(doc["bytes"].number, 184336);
  EXPECT_EQ(doc["sectorSize"].number, 256);
  EXPECT_EQ(doc["totalSectors"].number, 706);
  // The 9 sectors of both files still count as used, although the second chain can no longer be
  // followed.
  EXPECT_EQ(doc["freeSectors"].number, 706 - 1 - 8);
  ASSERT_EQ(doc["entries"].items.size(), 2u);
  const JsonValue& f1 = doc["entries"].items[0];
  EXPECT_EQ(f1["name"].text, "F1.BIN");
  // `stored` keeps the blanks that fill the 8-character field, and `name` drops them. When the
  // name is not valid, `name` is null and `stored` is the one way left to tell which entry is
  // meant.
  EXPECT_EQ(f1["stored"].text, "F1      .BIN");
  EXPECT_EQ(f1["bytes"].number, 250);
  EXPECT_EQ(f1["sectors"].number, 1);
  EXPECT_EQ(f1["start"].number, 4);
  EXPECT_EQ(f1["flags"].number, 0x42);
  EXPECT_TRUE(f1["damage"].IsNull());
  const JsonValue& bad = doc["entries"].items[1];
  EXPECT_TRUE(bad["name"].IsNull());  // a quote is not a DOS character
  EXPECT_EQ(bad["stored"].text, "A\"B\\C   .TXT");
  // The length comes from walking the chain, so a loop leaves it unknown; null keeps that apart
  // from a length of 0. The start sector is read from the directory and is still given.
  EXPECT_TRUE(bad["bytes"].IsNull());
  EXPECT_EQ(bad["damage"].text, "the sector chain loops at sector 5");
  EXPECT_EQ(bad["start"].number, 5);
}

TEST(ImageTool, NamesOutsideAsciiBothWays) {
  ScratchDir dir;
  WriteHostFile("\xC3\xA4\xC3\xB6\xC3\xBC.txt", PatternBytes(40));  // äöü.txt: a valid 8.3 name in code page 437
  ASSERT_EQ(RunTool({"create", "U.ATR", "\xC3\xA4\xC3\xB6\xC3\xBC.txt"}).status, 0);
  ToolRun l = RunTool({"list", "U.ATR"});
  EXPECT_NE(l.out.find("\xC3\x84\xC3\x96\xC3\x9C.TXT"), std::string::npos) << l.out;  // ÄÖÜ.TXT
  fs::create_directory("out");
  ToolRun x = RunTool({"extract", "U.ATR", "-C", "out", "\xC3\xA4\xC3\xB6\xC3\xBC.txt"});
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(x.out, "extracted \xC3\x84\xC3\x96\xC3\x9C.TXT (40 bytes)\n");
  EXPECT_EQ(ReadHostFile("out/\xC3\x84\xC3\x96\xC3\x9C.TXT"), PatternBytes(40));
  EXPECT_EQ(RunTool({"delete", "U.ATR", "\xC3\x84\xC3\x96\xC3\x9C.TXT"}).status, 0);
  EXPECT_EQ(RunTool({"list", "--json", "U.ATR"}).out.find("entries\": [\n"), std::string::npos);
}

// Runs `body` with files limited to `bytes`, a write past it failing (EFBIG) as on a full disk.
template <typename Body>
void WithFilesLimitedTo(rlim_t bytes, Body body) {
  // The limit belongs to the whole process and would reach later tests, so the old values are kept
  // and put back after `body`. An ASSERT that fails inside `body` returns only from `body`, so the
  // restoring lines still run.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets that
  // write return EFBIG to the program. This must happen before the limit is lowered.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit goes down. A process may raise that again up to its hard limit, while a
  // lowered hard limit could not be undone without privileges.
  small.rlim_cur = bytes;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  body();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
}

TEST(ImageTool, AFileTooLargeIsNamedInWordsAndEveryFileNotWrittenIsListed) {
  ScratchDir dir;
  for (int i = 1; i <= 4; ++i) WriteHostFile("F" + std::to_string(i) + ".BIN", PatternBytes(8000u * i));
  ASSERT_EQ(RunTool({"create", "FOUR.ATR", "F1.BIN", "F2.BIN", "F3.BIN", "F4.BIN"}).status, 0);
  fs::create_directory("out");
  WriteHostFile("out/F3.BIN", {'o', 'l', 'd'});
  WithFilesLimitedTo(20000, [] {
    ToolRun x = RunTool({"extract", "FOUR.ATR", "-C", "out"});
    EXPECT_EQ(x.status, 1);
    EXPECT_EQ(x.out, "extracted F1.BIN (8000 bytes)\nextracted F2.BIN (16000 bytes)\n");
    EXPECT_NE(x.err.find("F3.BIN: file too large (DOS error 101); not extracted: F3.BIN, F4.BIN"), std::string::npos)
        << x.err;
    fs::current_path("out");
    ToolRun c = RunTool({"create", "../big\x1b.atr", "../F4.BIN"});  // from out/: the image would pass the limit
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.err.find("../big?.atr: file too large (DOS error 101); nothing was written"), std::string::npos) << c.err;
    EXPECT_TRUE(PrintableUtf8(c.err));
  });
  fs::current_path("..");
  EXPECT_EQ(ReadHostFile("out/F3.BIN"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(HostFileExists("out/F4.BIN"));
  EXPECT_FALSE(HostFileExists("big\x1b.atr"));
  EXPECT_FALSE(TemporaryFilesLeft());
}

// A directory whose path is longer than PATH_MAX: create works there as anywhere, by names
// relative to it.
TEST(ImageTool, CreateWorksInADirectoryDeeperThanAPathMayBeLong) {
  ScratchDir dir;
  const std::string level(200, 'd');
  const int depth = 25;  // 25 x 201 bytes: past 4096
  for (int i = 0; i < depth; ++i) {
    // Each level is made and entered by its short name. A single call with the whole path would
    // fail once the path passes PATH_MAX.
    ASSERT_EQ(::mkdir(level.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(level.c_str()), 0);
  }
  WriteHostFile("GAME.COM", PatternBytes(1000));
  const ToolRun c = RunTool({"create", "DEEP.ATR", "GAME.COM"});
  struct stat st;
  // Looked at now, because the image is deleted before the checks. They come last so that a failed
  // create cannot leave the deep tree behind.
  const bool written = ::stat("DEEP.ATR", &st) == 0 && st.st_size == kSingleImageSize;
  // Back out by relative steps: nothing that takes the whole path can remove the tree.
  ::unlink("DEEP.ATR");
  ASSERT_EQ(::unlink("GAME.COM"), 0);
  for (int i = 0; i < depth; ++i) {
    // The loop starts in the deepest directory. Each one has to be left before it can be removed
    // by its name from its parent.
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(level.c_str()), 0);
  }
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_TRUE(written);
}

TEST(ImageTool, StoredNamesAreTheShortNamesTheProgramShows) {
  ScratchDir dir;
  fs::create_directory("d");
  // The later of two case twins and a long name get aliases; a lower-case 8.3 name its capitals.
  WriteHostFile("d/README.TXT", PatternBytes(1));
  WriteHostFile("d/readme.txt", PatternBytes(2));
  WriteHostFile("d/game.com", PatternBytes(3));
  WriteHostFile("d/My Long Name.bas", PatternBytes(4));
  ASSERT_EQ(RunTool({"create", "S.ATR", "d/readme.txt", "d/README.TXT", "d/game.com", "d/My Long Name.bas"}).status, 0);
  ToolRun l = RunTool({"list", "S.ATR"});
  EXPECT_NE(l.out.find("README~1.TXT"), std::string::npos) << l.out;
  // The line break in front and the blank behind pin the whole name column, so a longer name that
  // merely contains this one would not match.
  EXPECT_NE(l.out.find("\nREADME.TXT "), std::string::npos) << l.out;
  EXPECT_NE(l.out.find("\nGAME.COM "), std::string::npos) << l.out;
  EXPECT_NE(l.out.find("\nMYLONG~1.BAS "), std::string::npos) << l.out;
  // A bare name may be given by its short name.
  fs::current_path("d");
  // "mylong~1.bas" is no file on the host; it is the short name of "My Long Name.bas". The test
  // goes into "d" first because only a name without a directory part is looked up this way.
  ToolRun c = RunTool({"create", "../T.ATR", "mylong~1.bas"});
  EXPECT_EQ(c.status, 0) << c.err;
}

TEST(ImageTool, CreateReplacesOnlyAnImageOrAnEmptyFileUnlessForced) {
  ScratchDir dir;
  WriteHostFile("game.com", PatternBytes(30));
  ASSERT_EQ(RunTool({"create", "OLD.ATR", "game.com"}).status, 0);
  // The bytes every successful create below must give again. With the same input file and density
  // the whole image has to be equal, so leftovers of the file replaced would show.
  const std::vector<uint8_t> image = ReadHostFile("OLD.ATR");
  std::vector<uint8_t> otherLayout(kShortBootDoubleImageSize);
  // 96 02 is the ATR signature. Besides it the buffer is all zeros, so size and signature are
  // enough for a file to count as an image that may be replaced without -f.
  otherLayout[0] = 0x96;
  otherLayout[1] = 0x02;
  const std::vector<uint8_t> notes = {'n', 'o', 't', 'e', 's', '\n'};
  struct Case {
    const char* what;
    std::vector<uint8_t> before;  // what stands at the image's name (a regular file)
    bool force;
    int status;
    std::string err;  // a part of stderr ("" when it must be empty)
  };
  const std::vector<Case> cases = {
      {"a text file", notes, false, 1,
       "T.ATR: not an ATR image; create replaces only an ATR image or an empty file (-f replaces any file)"},
      {"a text file, forced", notes, true, 0, ""},
      {"a file of an image's size without the signature", std::vector<uint8_t>(kSingleImageSize), false, 1,
       "T.ATR: not an ATR image (no ATR signature); create replaces only"},
      {"an empty file", {}, false, 0, ""},
      {"an image", image, false, 0, ""},
      {"an image of another tool's layout", otherLayout, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHostFile("T.ATR", c.before);
    std::vector<std::string> args = {"create"};
    if (c.force) args.push_back("-f");
    args.insert(args.end(), {"T.ATR", "game.com"});
    ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // An empty `err` marks a row where the replacement must succeed. In the other rows T.ATR must
    // still hold its old content, byte for byte.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(ReadHostFile("T.ATR"), image);
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
      EXPECT_EQ(ReadHostFile("T.ATR"), c.before);
    }
  }
  // A symbolic link to no file is no image either; forced, the link is replaced by the image.
  fs::create_symlink("nothing here", "LINK.ATR");
  ToolRun r = RunTool({"create", "LINK.ATR", "game.com"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("LINK.ATR: a symbolic link to no file (no such file); create replaces only"), std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_symlink("LINK.ATR"));
  EXPECT_EQ(RunTool({"create", "-f", "LINK.ATR", "game.com"}).status, 0);
  EXPECT_EQ(ReadHostFile("LINK.ATR"), image);
  // If create had followed the link, the image would now stand under the link's target name. It
  // does not, so the link itself was replaced.
  EXPECT_FALSE(HostFileExists("nothing here"));
  EXPECT_FALSE(TemporaryFilesLeft());
}

TEST(ImageTool, OptionsAreReadAsGetoptReadsThem) {
  ScratchDir dir;
  WriteHostFile("f.bin", PatternBytes(10));
  WriteHostFile("-dash.bin", PatternBytes(11));
  WriteHostFile("--help", PatternBytes(12));
  fs::create_directory("out");
  const std::string usage = "~usage: orbisdisk-image create";
  const std::string version = "orbisdisk-image " + std::string(kProgramVersion) + "\n";
  const std::vector<Case> cases = {
      {{"create", "-ddouble", "D1.ATR", "f.bin"}, 0, "~created D1.ATR: double density", ""},
      {{"create", "-fd", "enhanced", "D2.ATR", "f.bin"}, 0, "~created D2.ATR: enhanced density", ""},
      {{"create", "D3.ATR", "f.bin", "-d", "double"}, 0, "~created D3.ATR: double density", ""},
      {{"create", "D4.ATR", "--", "-dash.bin", "--help"}, 0, "~created D4.ATR: single density, 2 files", ""},
      {{"create", "-q", "D5.ATR", "f.bin"}, 2, "", "unknown option -q"},
      {{"create", "--density=double", "D5.ATR", "f.bin"}, 2, "", "unknown option --density"},
      {{"create", "D5.ATR", "-dash.bin"}, 2, "", "-d takes single, enhanced or double"},
      {{"create", "D5.ATR", "f.bin", "-d"}, 2, "", "option -d needs a value"},
      {{"create", "-x\x1b", "D5.ATR"}, 2, "", "unknown option -x"},
      {{"list", "--json=yes", "D1.ATR"}, 2, "", "option --json takes no value"},
      {{"list", "D1.ATR", "--json", "D2.ATR"}, 2, "", "list takes one image name"},
      {{"list", "D1.ATR", "--version"}, 0, version, ""},
      {{"list", "--", "--version"}, 1, "", "--version: no such file"},
      {{"extract", "D1.ATR", "-Cout"}, 0, "extracted F.BIN (10 bytes)\n", ""},
      {{"extract", "D1.ATR", "-C", "out", "-C", "out"}, 2, "", "-C takes one directory"},
      {{"check", "-h"}, 0, usage, ""},
      // --help where options are read prints the help and changes nothing; after "--" it is a name
      {{"delete", "D4.ATR", "--help"}, 0, usage, ""},
      {{"delete", "D4.ATR", "--", "--HELP", "-DASH.BIN"}, 0, "~deleted --HELP, -DASH.BIN from D4.ATR", ""},
      {{"add", "D4.ATR", "--", "-dash.bin"}, 0, "~added 1 file to D4.ATR", ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Expect(c, RunTool(c.args));
  }
  EXPECT_FALSE(HostFileExists("D5.ATR"));
  EXPECT_EQ(ReadHostFile("out/F.BIN"), PatternBytes(10));
}

// Two entries that extract under one name: the first is written, the second refused.
TEST(ImageTool, AnEntryDoesNotReplaceTheFileJustExtractedUnderItsName) {
  ScratchDir dir;
  WriteHostFile("A.BIN", PatternBytes(300));
  WriteHostFile("B.BIN", PatternBytes(40));
  WriteHostFile("C.BIN", PatternBytes(50));
  ASSERT_EQ(RunTool({"create", "TWO.ATR", "A.BIN", "B.BIN", "C.BIN"}).status, 0);
  std::vector<uint8_t> image = ReadHostFile("TWO.ATR");
  RenameEntry(image, 1, "A       BIN");
  RenameEntry(image, 2, std::string("a\0\0\0\0\0\0\0BIN", 11));  // NUL fill and lower case: the same name again
  WriteHostFile("TWO.ATR", image);
  fs::create_directory("out");
  WriteHostFile("out/A.BIN", {'o', 'l', 'd'});  // a file there before is replaced, as always
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"extract", "TWO.ATR", "-C", "out"}, {"extract", "TWO.ATR", "-C", "out", "a.bin"}}) {
    ToolRun x = RunTool(args);
    EXPECT_EQ(x.status, 1);
    EXPECT_EQ(x.out, "extracted A.BIN (300 bytes)\n");
    EXPECT_NE(x.err.find("A.BIN: not extracted: it would replace the file A.BIN just extracted from an earlier entry"),
              std::string::npos)
        << x.err;
    EXPECT_EQ(ReadHostFile("out/A.BIN"), PatternBytes(300));
  }
  EXPECT_FALSE(TemporaryFilesLeft());
}

// Sets the output character set for one test.
struct CharsetFor {
  // The setting is shared by the whole process. The old value is read before the new one is set,
  // and the destructor puts it back even when a failed ASSERT leaves the test early.
  explicit CharsetFor(OutputCharset c) : saved(CurrentOutputCharset()) { SetOutputCharset(c); }
  ~CharsetFor() { SetOutputCharset(saved); }
  OutputCharset saved;
};

TEST(ImageTool, BidirectionalControlsAndWhereTheLocaleIsNotUtf8AllButAsciiAreShownAsQuestionMarks) {
  ScratchDir dir;
  WriteHostFile("\xC3\xA4\xC3\xB6\xC3\xBC.txt", PatternBytes(40));  // äöü.txt
  WriteHostFile("csi.bin", {});
  ASSERT_EQ(RunTool({"create", "U.ATR", "\xC3\xA4\xC3\xB6\xC3\xBC.txt", "csi.bin"}).status, 0);
  std::vector<uint8_t> image = ReadHostFile("U.ATR");
  RenameEntry(image, 1, "\x9B" "31m    BIN");  // an 8-bit CSI, shown as ¢ in UTF-8
  WriteHostFile("U.ATR", image);
  // Right-to-left overrides and isolates in host names: U+202E, U+2067, U+200F.
  for (const char* name : {"evil\xE2\x80\xAEtxt.exe", "x\xE2\x81\xA7y", "m\xE2\x80\x8Fn"}) {
    ToolRun r = RunTool({"create", "NEW.ATR", name});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(PrintableUtf8(r.err)) << r.err;
    EXPECT_NE(r.err.find("?"), std::string::npos) << r.err;
  }
  EXPECT_NE(RunTool({"list", "\xE2\x80\xAE" "U.ATR"}).err.find("?U.ATR: no such file"), std::string::npos);

  CharsetFor ascii(OutputCharset::kAscii);
  ToolRun l = RunTool({"list", "U.ATR"});
  EXPECT_TRUE(AsciiOnly(l.out)) << l.out;
  EXPECT_NE(l.out.find("\n???.TXT "), std::string::npos) << l.out;
  EXPECT_NE(l.out.find("\n?31M.BIN "), std::string::npos) << l.out;
  fs::create_directory("out");
  ToolRun x = RunTool({"extract", "U.ATR", "-C", "out"});
  EXPECT_EQ(x.out, "extracted ???.TXT (40 bytes)\nextracted ?31M.BIN (0 bytes)\n");
  EXPECT_EQ(ReadHostFile("out/\xC3\x84\xC3\x96\xC3\x9C.TXT"), PatternBytes(40));  // the files keep their names
  ToolRun e = RunTool({"create", "NEW.ATR", "gh\xC3\xA9st.bin"});
  EXPECT_NE(e.err.find("gh?st.bin: no such file"), std::string::npos) << e.err;
  // JSON stays exact: the characters outside ASCII are written as \u escapes.
  ToolRun j = RunTool({"list", "--json", "U.ATR"});
  EXPECT_TRUE(AsciiOnly(j.out)) << j.out;
  bool ok = false;
  JsonValue doc = JsonReader(j.out).Read(ok);
  ASSERT_TRUE(ok) << j.out;
  EXPECT_EQ(doc["entries"].items[0]["name"].text, "\xC3\x84\xC3\x96\xC3\x9C.TXT");
  EXPECT_EQ(doc["entries"].items[1]["name"].text, "\xC2\xA2" "31M.BIN");
}

// JSON carries every character exactly: the control characters of a stored name (code page 437
// bytes, each the character of its number below 0x80) and of the image's path (UTF-8: ESC, BEL,
// DEL, the C1 control NEL, U+202E, and a byte that is not UTF-8, which is U+FFFD) come back as
// they are, written as \u escapes, so that nothing printed acts on a terminal. The plain listing
// still shows them as ?.
TEST(ImageTool, ListJsonKeepsControlCharactersExactAsEscapes) {
  ScratchDir dir;
  WriteHostFile("a.bin", PatternBytes(10));
  const std::string path = "x\x1b[2J\a\x7f\xC2\x85\xE2\x80\xAE\xFF.atr";
  ASSERT_EQ(RunTool({"create", path, "a.bin"}).status, 0);
  std::vector<uint8_t> image = ReadHostFile(path);
  RenameEntry(image, 0, "A\x1b" "B\x01\x7f   B\x9bN");
  WriteHostFile(path, image);
  for (OutputCharset charset : {OutputCharset::kUtf8, OutputCharset::kAscii}) {
    SCOPED_TRACE(charset == OutputCharset::kUtf8 ? "UTF-8" : "ASCII");
    CharsetFor set(charset);
    ToolRun r = RunTool({"list", "--json", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(PrintableUtf8(r.out)) << r.out;
    EXPECT_NE(r.out.find("\"x\\u001b[2J\\u0007\\u007f\\u0085\\u202e"), std::string::npos) << r.out;
    bool ok = false;
    JsonValue doc = JsonReader(r.out).Read(ok);
    ASSERT_TRUE(ok) << r.out;
    EXPECT_EQ(doc["image"].text, "x\x1b[2J\a\x7f\xC2\x85\xE2\x80\xAE\xEF\xBF\xBD.atr");
    ASSERT_EQ(doc["entries"].items.size(), 1u);
    EXPECT_EQ(doc["entries"].items[0]["stored"].text, "A\x1b" "B\x01\x7f   .B\xC2\xA2N");
    EXPECT_TRUE(doc["entries"].items[0]["name"].IsNull());
  }
  ToolRun plain = RunTool({"list", path});
  EXPECT_NE(plain.out.find("\n\"A?B??   .B\xC2\xA2N\" "), std::string::npos) << plain.out;
}

TEST(ImageTool, OutputThatCannotBeWrittenIsAFailure) {
  ScratchDir dir;
  WriteHostFile("f.bin", PatternBytes(10));
  ASSERT_EQ(RunTool({"create", "G.ATR", "f.bin"}).status, 0);
  // Every write to /dev/full fails with "no space left on device". Where the device cannot be
  // opened the test is skipped, not failed.
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "/dev/full cannot be opened";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", "G.ATR"}, {"list", "--json", "G.ATR"}, {"check", "G.ATR"}, {"--help"}}) {
    SCOPED_TRACE(args[0]);
    // RunImageTool is called directly so that stdout can be given this descriptor. `err` keeps its
    // text in memory and can still be read afterwards.
    ToolText out(full), err;
    // Each of these commands would otherwise end with 0, so the 1 comes from the lost output
    // alone.
    EXPECT_EQ(RunImageTool(args, out, err), 1);
    EXPECT_EQ(err.Collected(), "orbisdisk-image: cannot write the output: no space left on device\n");
  }
  ::close(full);
}

// The character set the environment's locale asks for, installed on this system or not.
TEST(ImageTool, TheLocaleTellsTheOutputCharset) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    OutputCharset expected;
  };
  // LC_ALL goes before LC_CTYPE, and that before LANG; the first one set to a non-empty value
  // decides. So "C" in LC_ALL beats a UTF-8 LANG, while an empty LC_ALL is passed over. A name
  // without a character set counts as ASCII.
  const std::vector<Case> cases = {
      {"C.UTF-8", nullptr, nullptr, OutputCharset::kUtf8},
      {"", nullptr, "C.UTF-8", OutputCharset::kUtf8},
      {"C", nullptr, "C.UTF-8", OutputCharset::kAscii},
      {nullptr, nullptr, "POSIX", OutputCharset::kAscii},
      {nullptr, nullptr, nullptr, OutputCharset::kAscii},
      {nullptr, nullptr, "xx_NOWHERE.UTF-8", OutputCharset::kUtf8},  // not installed: its name counts
      {nullptr, nullptr, "xx_NOWHERE.utf8@euro", OutputCharset::kUtf8},
      {nullptr, "xx_NOWHERE.ISO-8859-1", "C.UTF-8", OutputCharset::kAscii},
      {"xx_NOWHERE", nullptr, nullptr, OutputCharset::kAscii},
  };
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  // Tells an unset variable from an empty one, so that the restore does not leave behind variables
  // that were not there before.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv or
    // unsetenv changes the variable.
    if (had[i]) saved[i] = v;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcCtype ? c.lcCtype : "-") + " " + (c.lang ? c.lang : "-"));
    const char* values[] = {c.lcAll, c.lcCtype, c.lang};
    for (int i = 0; i < 3; ++i) {
      // Variables the row leaves out are removed, not just left alone; otherwise the environment
      // of the test run or the row before could decide the result.
      if (values[i]) ::setenv(names[i], values[i], 1); else ::unsetenv(names[i]);
    }
    // An EXPECT and not an ASSERT, so that a wrong row does not skip the loop below that restores
    // the environment.
    EXPECT_EQ(LocaleOutputCharset(), c.expected);
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) ::setenv(names[i], saved[i].c_str(), 1); else ::unsetenv(names[i]);
  }
}

// What is not a DOS 2 or MyDOS disk is said so, and is no image to list, extract, change or check.
TEST(ImageTool, WhatIsNotADosDiskIsSaidSo) {
  ScratchDir dir;
  std::vector<uint8_t> boot(3472);  // a boot disk of 27 sectors, with a sound header
  const uint8_t header[16] = {0x96, 0x02, 0xD8, 0x00, 0x80, 0x00};
  std::memcpy(boot.data(), header, 16);
  WriteHostFile("BOOT.ATR", boot);
  WriteHostFile("SPARTA.ATR", testing::atr::SpartaDosImage(testing::atr::kSingle));
  WriteHostFile("SPARTA2.ATR", testing::atr::SpartaDosImage(testing::atr::kDriveEnhanced));
  std::vector<uint8_t> blank(kSingleImageSize);  // an ATR of single density that was never formatted
  std::memcpy(blank.data(), MakeAtrHeader(LayoutOf(kSingleDensity)).bytes, 16);
  WriteHostFile("BLANK.ATR", blank);
  WriteHostFile("X.BIN", PatternBytes(10));
  struct Expected {
    const char* image;
    std::string words;
  };
  const std::vector<Expected> cases = {
      {"BOOT.ATR", "an ATR image of 27 sectors without a DOS 2 or MyDOS file system"},
      {"SPARTA.ATR", "no DOS 2 / MyDOS file system (SpartaDOS)"},
      {"SPARTA2.ATR", "no DOS 2 / MyDOS file system (SpartaDOS)"},
      {"BLANK.ATR", "no DOS 2 / MyDOS file system"},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.image);
    const std::vector<uint8_t> before = ReadHostFile(e.image);
    for (const char* command : {"list", "extract", "add", "delete"}) {
      std::vector<std::string> args = {command, e.image};
      if (std::string(command) == "add") args.push_back("X.BIN");
      if (std::string(command) == "delete") args.push_back("X.BIN");
      ToolRun r = RunTool(args);
      EXPECT_EQ(r.status, 1) << command;
      EXPECT_EQ(r.err, std::string("orbisdisk-image: ") + e.image + ": " + e.words + "\n") << command;
      EXPECT_EQ(r.out, "");
    }
    ToolRun c = RunTool({"check", e.image});
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.out.rfind("problem: " + e.words, 0), 0u) << c.out;
    EXPECT_EQ(ReadHostFile(e.image), before);
  }
}

}  // namespace
}  // namespace orbis
