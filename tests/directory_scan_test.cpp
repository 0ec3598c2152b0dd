// The directory scan on real temporary directories, with a headless program: what is listed and
// in which order, the counters, the memory limits, the title and the screen it leaves.
#include "panes/directory_scan.h"
#include "panes/pane_focus.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "console/headless_backend.h"
#include "dos/short_names.h"
#include "scratch_directory.h"
#include "shell/program.h"
#include "unprivileged.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;

// Fills a scratch directory with files, runs ScanDirectory on a headless program and then looks at
// what the scan left behind: the linked list and counters of the PC side, the state of the image
// side, the buttons and the screen cells. Each test starts with a new Program on a new Platform,
// and MakeProgram can replace both to give the scan a small heap. The list nodes lie in that heap
// and a scan starts it afresh, so an entry has to be looked up again after each scan.
class DirectoryScanTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeProgram(Heap::kDefaultSize); }
  void TearDown() override {
    // The program is built on the platform and must go first. MakeProgram keeps to the same order
    // when it replaces the two.
    program_.reset();
    platform_.reset();
  }
  void MakeProgram(size_t heapBytes) {
    program_.reset();
    platform_ = std::make_unique<Platform>(backend_, heapBytes);
    program_ = std::make_unique<Program>(*platform_);
    program_->console.SetTextMode(kProgramTextMode);
    ResetPanes(*program_);
  }
  Program& P() { return *program_; }
  static void Sized(const std::string& name, off_t size) {
    // The file is made empty and then stretched, so it reads as zeros and even image-sized files
    // cost little to make. A failed assertion here leaves only this helper; the test itself goes
    // on.
    std::ofstream(name, std::ios::binary).close();
    ASSERT_EQ(::truncate(name.c_str(), size), 0);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (PcEntry* e = P().pc.list.first; e; e = e->next) names.emplace_back(e->name.View());
    return names;
  }
  // Takes the name as it is listed, with the base name blank-filled to eight places if there is an
  // extension. Gives null for a name that is not listed.
  const PcEntry* Find(std::string_view name) {
    for (PcEntry* e = P().pc.list.first; e; e = e->next)
      if (e->name.View() == name) return e;
    return nullptr;
  }
  // The list is a proper doubly linked list of as many nodes as it counts.
  void ExpectWellLinked() {
    uint32_t n = 0;
    PcEntry* prev = nullptr;
    for (PcEntry* e = P().pc.list.first; e; e = e->next, ++n) {
      EXPECT_EQ(e->prev, prev);
      prev = e;
    }
    // An empty list passes as well: `prev` is then still null, and so must `last` be.
    EXPECT_EQ(P().pc.list.last, prev);
    EXPECT_EQ(n, P().pc.list.count);
  }
  std::string ScreenText(int column, int row, int width) {
    std::string s;
    // Takes column and row from 1, as the console does, and turns them into the screen's 0-based
    // cells.
    for (int c = column; c < column + width; ++c) s += static_cast<char>(P().console.Screen().At(c - 1, row - 1).ch);
    return s;
  }
  uint8_t AttrAt(int column, int row) { return P().console.Screen().At(column - 1, row - 1).attr; }

  testing::ScratchDirectory scratch_;
  // Initialised from scratch_, which therefore has to be declared first.
  std::string dir_ = scratch_.Path().string();
  HeadlessBackend backend_{50};
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Program> program_;
};

TEST_F(DirectoryScanTest, SubDirectoriesThenFilesThenDriveC) {
  fs::create_directory("zeta");
  fs::create_directory("alpha");
  fs::create_directory(".git");  // hidden: not listed
  Sized("b.txt", 10);
  Sized("a.com", 0);
  Sized(".profile", 5);  // hidden files are listed
  ScanDirectory(P());
  // Each group is sorted by itself, with ".." in front and the drive at the very end. A name with
  // a leading dot gets a short alias, here PROFIL~1.
  EXPECT_EQ(Names(), (std::vector<std::string>{"..", "ALPHA", "ZETA", "A       .COM", "B       .TXT", "PROFIL~1", "C:"}));
  const PcSide& pc = P().pc;
  EXPECT_EQ(pc.PcDirCount, 3u);
  EXPECT_EQ(pc.PcFileCount, 3u);
  EXPECT_EQ(pc.PcDriveCount, 1u);
  EXPECT_EQ(pc.list.count, 7u);
  EXPECT_EQ(pc.PcTotalBytes, 15);
  EXPECT_EQ(pc.list.cursor, pc.list.first);
  EXPECT_EQ(pc.list.cursorRow, 1u);
  EXPECT_EQ(pc.list.scroll, 0u);
  EXPECT_TRUE(pc.AnnounceImages);
  EXPECT_EQ(Find("..")->attr & AttrDirectory, AttrDirectory);
  EXPECT_EQ(Find("ALPHA")->size, 0);
  EXPECT_EQ(Find("C:")->attr, AttrDrive);
  // 0x02 is the DOS hidden attribute, set here for a file whose host name starts with a dot.
  EXPECT_EQ(Find("PROFIL~1")->attr & 0x02, 0x02);
  ExpectWellLinked();
}

TEST_F(DirectoryScanTest, OnlyFilesUpToTheDoubleImageSizeAreListed) {
  Sized("dd.atr", 184336);
  // One byte over the largest image size is enough to keep a file out of the list, the count and
  // the byte total.
  Sized("toobig.atr", 184337);
  Sized("sd.atr", 92176);
  Sized("ed.atr", 143376);
  Sized("almost.atr", 92175);
  ScanDirectory(P());
  EXPECT_EQ(Names(), (std::vector<std::string>{"..", "ALMOST  .ATR", "DD      .ATR", "ED      .ATR", "SD      .ATR", "C:"}));
  EXPECT_EQ(P().pc.PcFileCount, 4u);
  EXPECT_EQ(P().pc.PcTotalBytes, 184336 + 92176 + 143376 + 92175);
  // Image-sized files are marked whether or not they held an image; these hold zeros.
  EXPECT_EQ(Find("ALMOST  .ATR")->attr & AttrImage, 0);
  for (const char* name : {"DD      .ATR", "ED      .ATR", "SD      .ATR"}) {
    EXPECT_EQ(Find(name)->attr & AttrImage, AttrImage) << name;
    EXPECT_EQ(Find(name)->catalogue, nullptr) << name;
  }
  // Counts the images with a catalogue, not the marked files: three are marked here and none was
  // found.
  EXPECT_EQ(P().pc.ImagesFound, 0u);
}

TEST_F(DirectoryScanTest, SectorCounts) {
  // An empty file is stored as one sector, so it counts one of each size.
  const int sizes[][3] = {{0, 1, 1}, {125, 1, 1}, {126, 2, 1}, {253, 3, 1}, {254, 3, 2}, {184336, 1475, 729}};
  for (auto& s : sizes) Sized("S" + std::to_string(s[0]), s[0]);
  ScanDirectory(P());
  for (auto& s : sizes) {
    // These names have no extension, so they are listed without blank fill.
    const PcEntry* e = Find("S" + std::to_string(s[0]));
    ASSERT_NE(e, nullptr) << s[0];
    EXPECT_EQ(e->size, s[0]);
    EXPECT_EQ(e->sectors128, s[1]) << s[0];
    EXPECT_EQ(e->sectors256, s[2]) << s[0];
    EXPECT_EQ(e->selection, 0);
  }
}

TEST(PadBaseName, BlanksBeforeTheDotUpToTheNinthPlace) {
  // The dot moves to the ninth place, so "A.B" gets seven blanks. Names without a dot, names with
  // a full base of eight and ".." stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"AB.COM", "AB      .COM"}, {"README", "README"},     {"A.B", "A       .B"},
      {"..", ".."},               {"ABCDEFGH.XYZ", "ABCDEFGH.XYZ"}, {"ABCDEFG.X", "ABCDEFG .X"}};
  for (auto [in, out] : cases) {
    std::string name = in;
    PadBaseName(name);
    EXPECT_EQ(name, out) << in;
  }
}

TEST(ShortenDirectoryTitle, KeepsTheFirstDirectoryAndTheEnd) {
  // The limit is 33 characters: the first 12 up to the backslash after the first directory, three
  // dots and the last 18.
  EXPECT_EQ(ShortenDirectoryTitle("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD"), "C:\\AAAAAAAA\\...\\CCCCCCCC\\DDDDDDDD");
  std::string exactly33 = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDD";
  ASSERT_EQ(exactly33.size(), 33u);
  EXPECT_EQ(ShortenDirectoryTitle(exactly33), exactly33);
  std::string shortened = ShortenDirectoryTitle(exactly33 + "D");
  // The tail is cut by length and not at a backslash, so part of a directory name can follow the
  // dots. At 34 characters, four go and three dots come in.
  EXPECT_EQ(shortened, "C:\\AAAAAAAA\\...BBBB\\CCCCCCCC\\DDDD");
  EXPECT_EQ(shortened.size(), 33u);
  EXPECT_EQ(ShortenDirectoryTitle("C:\\"), "C:\\");
}

TEST_F(DirectoryScanTest, TheRootIsCentredAndHasNoDotDot) {
  // This lists the real root of the machine running the test, so only what holds for any root is
  // checked.
  ASSERT_EQ(::chdir("/"), 0);
  ScanDirectory(P());
  EXPECT_EQ(P().pc.DirectoryTitle, "C:\\");
  // The title row is 35 columns wide; a title of 3 leaves 32 blanks, 16 on each side.
  EXPECT_EQ(ScreenText(1, 4, 35), std::string(16, ' ') + "C:\\" + std::string(16, ' '));
  for (int column = 1; column <= 35; ++column) EXPECT_EQ(AttrAt(column, 4), 0x71) << column;
  EXPECT_EQ(Find(".."), nullptr);
  EXPECT_EQ(Find("."), nullptr);
  EXPECT_NE(Find("C:"), nullptr);
  ExpectWellLinked();
}

// Makes nested directories below the current one until the directory title is `length` long.
bool DescendToTitleLength(Dos& dos, size_t length) {
  size_t now = dos.CurrentDirectory().size();
  // One more level adds at least a backslash and one letter. A directory that is already too deep
  // gives false, and the caller skips its test.
  if (now + 2 > length) return false;
  size_t left = length - now;
  char letter = 'A';
  while (left > 0) {
    size_t n = std::min<size_t>(8, left - 1);
    // A rest of 1 would have room for a backslash but no name. With 10 left, a name of 8 would
    // leave 1, so 7 is taken, leaving 2 for a last one-letter name.
    if (left - (n + 1) == 1) --n;
    std::string name(n, letter++);
    fs::create_directory(name);
    if (::chdir(name.c_str()) != 0) return false;
    left -= n + 1;
  }
  // The length is measured again through the Dos layer, because the title is made from that path
  // and not from the host's.
  return dos.CurrentDirectory().size() == length;
}

TEST_F(DirectoryScanTest, ATitleOf33IsWrittenWholeAtColumn2) {
  if (!DescendToTitleLength(P().dos, 33)) GTEST_SKIP() << "the temporary directory is too deep for this test";
  std::string path = P().dos.CurrentDirectory();
  ScanDirectory(P());
  EXPECT_EQ(P().pc.DirectoryTitle, path);
  // 33 characters with one blank on either side fill the 35 columns exactly, so this is the
  // longest title shown whole.
  EXPECT_EQ(ScreenText(1, 4, 35), " " + path + " ");
}

TEST_F(DirectoryScanTest, ATitleOf34IsShortened) {
  if (!DescendToTitleLength(P().dos, 34)) GTEST_SKIP() << "the temporary directory is too deep for this test";
  std::string path = P().dos.CurrentDirectory();
  ScanDirectory(P());
  EXPECT_EQ(P().pc.DirectoryTitle, ShortenDirectoryTitle(path));
  EXPECT_EQ(P().pc.DirectoryTitle.size(), 33u);
  EXPECT_NE(P().pc.DirectoryTitle.find("..."), std::string::npos);
  EXPECT_EQ(ScreenText(2, 4, 33), P().pc.DirectoryTitle);
}

TEST_F(DirectoryScanTest, AShownImagePaneIsBlanked) {
  TextScreen& screen = P().console.Screen();
  // Everything from column 37 to the right edge is filled with a marker in another attribute, so
  // that both a cell left unblanked and a cell blanked by mistake can be seen.
  for (int row = 0; row < 50; ++row)
    for (int column = 36; column < 80; ++column) screen.At(column, row) = Cell{'X', 0x1F};
  ScanDirectory(P());  // nothing shown: the pane stays as it was
  EXPECT_EQ(ScreenText(53, 8, 25), std::string(25, 'X'));

  P().image.ImageShown = true;
  // The scan must wipe the thumb where it was last drawn. Position 5 stands for row 13, and the
  // value itself is expected to stay.
  P().image.list.thumb = 5;
  ScanDirectory(P());
  EXPECT_FALSE(P().image.ImageShown);
  EXPECT_EQ(P().image.list.thumb, 5);
  for (int row = 8; row <= 32; ++row) {
    // The list area is columns 53 to 77; the markers in 52 and 78 must survive on both sides of
    // it.
    EXPECT_EQ(ScreenText(52, row, 27), "X" + std::string(25, ' ') + "X") << row;
    EXPECT_EQ(AttrAt(53, row), 0x72);
    EXPECT_EQ(AttrAt(77, row), 0x72);
  }
  // The image totals and the title: blanked over every cell their widest value can take (a
  // crafted image's numbers may be wider than a real one's), and not beyond.
  const int totals[][3] = {{72, 35, 5}, {72, 36, 9}, {72, 37, 9}, {72, 39, 5}, {72, 40, 9}, {54, 4, 25}};
  for (auto& t : totals) {
    // Each triple is column, row and width. A field such as 72 with width 9 ends in column 80,
    // where there is no next cell to look at.
    const bool toTheEdge = t[0] + t[2] - 1 == 80;
    EXPECT_EQ(ScreenText(t[0], t[1], t[2] + (toTheEdge ? 0 : 1)), std::string(t[2], ' ') + (toTheEdge ? "" : "X")) << t[1];
    EXPECT_EQ(AttrAt(t[0], t[1]), 0x72);
    EXPECT_EQ(ScreenText(t[0] - 1, t[1], 1), "X") << t[1];
  }
  // Row 38 lies between the totals and holds none, so it must not be blanked.
  EXPECT_EQ(ScreenText(72, 38, 1), "X");
  EXPECT_EQ(screen.At(78, 12).ch, 0xB2);  // the old thumb cell (79, 13)
  EXPECT_EQ(screen.At(78, 12).attr, 0x76);
  // The row above the thumb is untouched: only one cell of the bar is redrawn.
  EXPECT_EQ(screen.At(78, 11).ch, 'X');
}

TEST_F(DirectoryScanTest, AScanResetsTheSelectionAndReadiesCreate) {
  Sized("f.bin", 300);
  // All of these start with values that are wrong for the directory, so a scan that added to them
  // instead of resetting them would be caught: the byte total must be 300, not 12645.
  P().pc.PcSelectedCount = 3;
  P().pc.PcSelected128 = 900;
  P().pc.PcSelected256 = 400;
  P().pc.PcTotalBytes = 12345;
  P().pc.ImagesFound = 7;
  uint8_t* states = P().buttons.ButtonStates;
  states[kExtractButton] = kButtonReady;
  states[kCreateSingleButton] = kButtonDisabled;
  states[kCreateEnhancedButton] = kButtonBusy;
  states[kCreateDoubleButton] = kButtonDisabled;
  ScanDirectory(P());
  EXPECT_EQ(P().pc.PcSelectedCount, 0);
  EXPECT_EQ(P().pc.PcSelected128, 0u);
  EXPECT_EQ(P().pc.PcSelected256, 0u);
  EXPECT_EQ(P().pc.PcTotalBytes, 300);
  EXPECT_EQ(P().pc.ImagesFound, 0u);
  // The buttons of the PC side, whatever they were: the scan leaves the focus there.
  EXPECT_EQ(states[kCreateSingleButton], kButtonReady);
  EXPECT_EQ(states[kCreateEnhancedButton], kButtonReady);
  EXPECT_EQ(states[kExtractButton], kButtonDisabled);
  EXPECT_EQ(states[kCreateDoubleButton], kButtonReady);
}

TEST_F(DirectoryScanTest, EveryScanStartsFromTheHeapMark) {
  for (int i = 0; i < 20; ++i) Sized("F" + std::to_string(i), i);
  ScanDirectory(P());
  uint32_t freeAfterFirst = P().heap.HeapLargestFree();
  ScanDirectory(P());
  // Equal free memory after the second scan means that the first list was given back; otherwise
  // the room would shrink with every scan.
  EXPECT_EQ(P().heap.HeapLargestFree(), freeAfterFirst);
  EXPECT_EQ(P().pc.PcFileCount, 20u);
  ExpectWellLinked();
}

TEST_F(DirectoryScanTest, ARescanSeesFilesChangedInPlace) {
  Sized("grow.bin", 10);
  ScanDirectory(P());
  ASSERT_NE(Find("GROW    .BIN"), nullptr);
  ASSERT_EQ(Find("GROW    .BIN")->size, 10);
  ASSERT_EQ(::truncate("grow.bin", 92176), 0);  // the directory itself does not change
  ScanDirectory(P());
  // Looked up anew, as the node of the first scan is gone.
  ASSERT_NE(Find("GROW    .BIN"), nullptr);
  EXPECT_EQ(Find("GROW    .BIN")->size, 92176);
  EXPECT_EQ(Find("GROW    .BIN")->attr & AttrImage, AttrImage);
  EXPECT_EQ(P().pc.PcTotalBytes, 92176);
}

TEST_F(DirectoryScanTest, AScanListsTheDirectoryOnce) {
  // The numbers start at 1000 so that every name has eight characters before the dot and fits a
  // DOS name without an alias.
  for (int i = 0; i < 300; ++i) Sized("file" + std::to_string(1000 + i) + ".dat", i);
  // The counter belongs to the class and not to one Dos, so only the difference over the scan
  // counts.
  uint64_t before = Dos::HostCallCount();
  ScanDirectory(P());
  // One look at each entry, by the listing that both passes read; a second listing would be
  // 300 more.
  EXPECT_LT(Dos::HostCallCount() - before, 300u + 150u);
  EXPECT_EQ(P().pc.PcFileCount, 300u);
}

TEST_F(DirectoryScanTest, ASmallHeapEndsTheFilePassQuietly) {
  for (int i = 0; i < 40; ++i) Sized("F" + std::to_string(100 + i), 1000);
  // Room for about twelve nodes, far fewer than the 40 files and the ".." entry need.
  MakeProgram(12 * sizeof(PcEntry) + 200);
  ScanDirectory(P());
  const PcSide& pc = P().pc;
  EXPECT_GT(pc.PcFileCount, 5u);
  EXPECT_LT(pc.PcFileCount, 40u);
  // Only files that got a node may be in the total, so the total must match the count even when
  // the pass stops early.
  EXPECT_EQ(pc.PcTotalBytes, 1000 * static_cast<int64_t>(pc.PcFileCount));
  // At most two nodes' worth of memory may be left, which shows that the pass stopped for lack of
  // memory and not too soon.
  EXPECT_LE(P().heap.HeapLargestFree(), sizeof(PcEntry) * 2);
  ExpectWellLinked();
  EXPECT_EQ(Names()[1], "F100");  // the files are listed in order until the memory ends

  // Room for two nodes only: the directory pass stops too, and there is no drive entry.
  for (int i = 0; i < 5; ++i) fs::create_directory("D" + std::to_string(i));
  // The files from the first half are still there, so a count of 0 shows that the file pass got no
  // node. The two directories are ".." and one of the new ones.
  MakeProgram(2 * sizeof(PcEntry) + 8);
  ScanDirectory(P());
  EXPECT_EQ(P().pc.PcDirCount, 2u);
  EXPECT_EQ(P().pc.PcFileCount, 0u);
  EXPECT_EQ(P().pc.PcDriveCount, 0u);
  ExpectWellLinked();
}

TEST_F(DirectoryScanTest, AnUnreadableImageIsListedWithoutCatalogue) {
  Sized("locked.atr", 92176);
  ASSERT_EQ(::chmod("locked.atr", 0), 0);
  Sized("later.bin", 7);
  // Mode 0 does not stop root from reading, so the check has to run as an ordinary user. The file
  // after the locked one must still be listed, and no DOS error may stay pending.
  testing::ExpectAsUnprivilegedUser([&] {
    ScanDirectory(P());
    const PcEntry* e = Find("LOCKED  .ATR");
    return e != nullptr && (e->attr & AttrImage) == AttrImage && e->catalogue == nullptr &&
           Find("LATER   .BIN") != nullptr && P().dos.FileIoError() == 0;
  });
}

// A single-density image with one file, HELLO.TXT.
void WriteImage(const std::string& name) {
  // Starts as zeros at the full single-density size; only the header, the VTOC counts and one
  // directory entry are filled in. The sector bitmap stays zero, which does not keep the scan from
  // making a catalogue.
  std::string image(92176, '\0');
  image[0] = static_cast<char>(0x96);
  image[1] = 0x02;
  image[2] = static_cast<char>(0x80);  // 5,760 paragraphs
  image[3] = 0x16;
  image[4] = static_cast<char>(0x80);  // 128-byte sectors
  // The VTOC is sector 360, so 359 sectors of 128 bytes and the 16-byte header lie before it. The
  // directory follows in the next sector.
  size_t vtoc = 16 + 359 * 128;
  image[vtoc] = 2;
  image[vtoc + 1] = static_cast<char>(0xC3);  // 707 sectors
  image[vtoc + 2] = 0x02;
  image[vtoc + 3] = static_cast<char>(0xC2);  // 706 free
  image[vtoc + 4] = 0x02;
  size_t directory = 16 + 360 * 128;
  // Flags 0x42, then one sector and start sector 4, both with the low byte first, then the
  // blank-filled name without a dot.
  const char entry[16] = {0x42, 1, 0, 4, 0, 'H', 'E', 'L', 'L', 'O', ' ', ' ', ' ', 'T', 'X', 'T'};
  image.replace(directory, 16, entry, 16);
  std::ofstream(name, std::ios::binary) << image;
}

TEST_F(DirectoryScanTest, AValidImageGetsItsCatalogue) {
  WriteImage("disk.atr");
  Sized("blank.atr", 92176);
  // Values left over from an earlier image, which the scan must clear even though it finds a valid
  // image itself.
  P().image.list.cursorRow = 4;
  P().image.ImageSelectedCount = 2;
  ScanDirectory(P());
  const PcEntry* disk = Find("DISK    .ATR");
  ASSERT_NE(disk, nullptr);
  ASSERT_NE(disk->catalogue, nullptr);
  EXPECT_EQ(disk->catalogue->fileCount, 1);
  EXPECT_EQ(disk->attr & AttrImage, AttrImage);
  // This file has the right size but no signature, so it is marked by its size and gets no
  // catalogue.
  EXPECT_EQ(Find("BLANK   .ATR")->catalogue, nullptr);
  EXPECT_EQ(P().pc.ImagesFound, 1u);
  EXPECT_EQ(P().image.list.cursorRow, 0);
  EXPECT_EQ(P().image.ImageSelectedCount, 0);
  EXPECT_EQ(P().image.ShownCatalogue, nullptr);
}

TEST_F(DirectoryScanTest, AScanForgetsTheImageItReleased) {
  WriteImage("disk.atr");
  ScanDirectory(P());
  PcEntry* disk = const_cast<PcEntry*>(Find("DISK    .ATR"));
  ASSERT_NE(disk, nullptr);
  ASSERT_NE(disk->catalogue, nullptr);
  ImageSide& image = P().image;
  // Sets up the state of an image on show. These pointers lead into the heap that the next scan
  // starts afresh, so each one must be null afterwards or it would point at memory already given
  // to something else.
  image.ShownCatalogue = disk->catalogue;
  image.ShownPcEntry = disk;
  image.list.cursor = image.list.last = disk->catalogue->first;
  image.ImageSelectedCount = 1;
  image.ImageSelectedBytes = 128;
  fs::remove("disk.atr");  // the next scan reads no image: the scan itself forgets the one shown
  ScanDirectory(P());
  EXPECT_EQ(image.ShownCatalogue, nullptr);
  EXPECT_EQ(image.ShownPcEntry, nullptr);
  EXPECT_EQ(image.list.cursor, nullptr);
  EXPECT_EQ(image.list.last, nullptr);
  EXPECT_EQ(image.ImageSelectedCount, 0);
  EXPECT_EQ(image.ImageSelectedBytes, 0u);
}

}  // namespace
}  // namespace orbis
