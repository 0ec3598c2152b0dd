// The catalogue reader: signature, density by size, VTOC copy, directory filter and order, memory
// limits, NUL fill in names, and files that cannot be read.
#include "image/catalogue_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/image_writer.h"
#include "image_test_support.h"

namespace orbis {
namespace {

using namespace imagetest;

// Builds disk images in memory, writes them out as host files and has ReadCatalogue turn them into
// a linked list of entries on a Heap. BlankImage supplies a header and an empty VTOC, PutEntry and
// Link add directory entries and sector chains, and Read stores the file and runs the reader on
// it. The catalogue lives in the Heap the test passes in, so that heap must outlast every look at
// the result. AlignUp serves to work out heap sizes that end after a chosen number of entries.
constexpr size_t AlignUp(size_t n) { return (n + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1); }

// An empty image of the density: the header and the VTOC of no file.
std::vector<uint8_t> BlankImage(Density d) {
  const DensityLayout& l = LayoutOf(d);
  std::vector<uint8_t> img(static_cast<size_t>(l.fileSize), 0);
  AtrHeader h = MakeAtrHeader(l);
  std::memcpy(img.data(), h.bytes, 16);
  Vtoc v = MakeVtoc(l, 0);
  uint8_t* at = img.data() + static_cast<size_t>(l.vtocRecord) * kRecordSize;
  // The 256-byte VTOC is stored with its halves swapped: elements 128 to 255 go first, in sector
  // 359, and elements 0 to 127 follow in sector 360, where the other densities with 128-byte
  // sectors also have theirs.
  if (l.vtocLength == 256) {
    std::memcpy(at, v.bytes + 128, 128);
    at += 128;
  }
  std::memcpy(at, v.bytes, 128);
  return img;
}

// The link of data sector n: the next sector and the file number, for a chain that holds.
void Link(std::vector<uint8_t>& img, Density d, uint16_t n, int fileNumber, uint16_t next) {
  const DensityLayout& l = LayoutOf(d);
  uint8_t* tail = img.data() + ByteOfSector(l, n) + l.sectorSize - 3;
  // The file number takes the upper six bits and the next sector the lower two, so file 17 with
  // next sector 10 gives the bytes 68 and 10. The next sector must stay below 1024 or it would
  // spill into the file number.
  tail[0] = static_cast<uint8_t>(fileNumber << 2 | next >> 8);
  tail[1] = static_cast<uint8_t>(next & 0xFF);
  tail[2] = 1;
}

void PutEntry(std::vector<uint8_t>& img, Density d, int index, uint8_t flags, uint16_t count, uint16_t start,
              const char name[12]) {
  DirectoryEntry e{flags, count, start, {}};
  // Exactly 11 bytes are copied, whatever they are, because some tests put NULs inside the name.
  std::memcpy(e.name, name, 11);
  EncodeEntry(e, img.data() + DirectoryEntryRecord(LayoutOf(d), index) * 16u);
}

// The reader's result together with the DOS error code found afterwards, which shows whether the
// reader left an error pending.
struct Reading {
  CatalogueRead read;
  int pendingAfter = 0;
};

Reading Read(const std::vector<uint8_t>& img, Heap& heap, const char* name = "DISK.ATR") {
  // An empty vector writes no file.
  if (!img.empty()) WriteHostFile(name, img);
  Dos dos;
  Reading r;
  r.read = ReadCatalogue(dos, heap, name, static_cast<int32_t>(img.size()));
  r.pendingAfter = dos.FileIoError();
  return r;
}

// Also checks the back links and that no entry starts out selected, so a test that compares names
// checks these as well.
std::vector<std::string> Names(const ImageCatalogue* c) {
  std::vector<std::string> out;
  const AtariEntry* prev = nullptr;
  for (const AtariEntry* e = c->first; e; e = e->next) {
    EXPECT_EQ(e->prev, prev);
    EXPECT_EQ(e->selection, 0);
    // The length is given because a name is 11 characters wide and blank-filled, not a C string.
    out.emplace_back(e->name, 11);
    prev = e;
  }
  return out;
}

TEST(CatalogueReader, WrongSignatureGetsNoCatalogue) {
  ScratchDir dir;
  Heap heap(1 << 16);
  std::vector<uint8_t> img = BlankImage(kSingleDensity);
  // The signature is 0x96 0x02; changing its second byte alone must be enough to refuse the file.
  img[1] = 0x03;
  uint32_t before = heap.HeapLargestFree();
  Reading r = Read(img, heap);
  EXPECT_EQ(r.read.status, CatalogueStatus::kNotAnImage);
  EXPECT_EQ(r.read.catalogue, nullptr);
  // A refused file must leave the heap as it was.
  EXPECT_EQ(heap.HeapLargestFree(), before);
  EXPECT_EQ(r.pendingAfter, 0);
}

TEST(CatalogueReader, FlagsFilterAndDirectoryOrderAcrossDensities) {
  for (Density d : {kSingleDensity, kEnhancedDensity, kDoubleDensity}) {
    SCOPED_TRACE(static_cast<int>(d));
    ScratchDir dir;
    Heap heap(1 << 16);
    std::vector<uint8_t> img = BlankImage(d);
    PutEntry(img, d, 0, 0x42, 2, 4, "FIRST   BIN");
    // An entry with flags 0 is passed over but does not end the directory: entry 5 and those after
    // it must still be found.
    PutEntry(img, d, 3, 0x00, 9, 9, "ZERO    BIN");
    PutEntry(img, d, 5, 0x46, 1, 6, "FIFTH   BIN");
    PutEntry(img, d, 9, 0x80, 1, 7, "DELETED BIN");
    PutEntry(img, d, 17, 0x62, 3, 8, "SEVENTEEN  ");
    PutEntry(img, d, 40, 0x43, 1, 7, "ODD     BIN");
    // A sector count and start that fit no real chain are still expected back unchanged.
    PutEntry(img, d, 63, 0x66, 0x1234, 0x0369, "LAST    X  ");
    // Chains that hold, so that a double-density image is read in this program's placement.
    Link(img, d, 4, 0, 5);
    Link(img, d, 5, 0, 0);
    // SEVENTEEN counts three sectors from 8: the chain runs 8, 9, 10 and ends with a next sector
    // of 0.
    Link(img, d, 8, 17, 9);
    Link(img, d, 9, 17, 10);
    Link(img, d, 10, 17, 0);
    Reading r = Read(img, heap);
    ASSERT_EQ(r.read.status, CatalogueStatus::kMade);
    const ImageCatalogue* c = r.read.catalogue;
    EXPECT_EQ(c->density, d);
    EXPECT_EQ(c->fileCount, 4);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"FIRST   BIN", "FIFTH   BIN", "SEVENTEEN  ", "LAST    X  "}));
    const AtariEntry* last = c->first->next->next->next;
    EXPECT_EQ(last->flags, 0x66);
    EXPECT_EQ(last->sectorCount, 0x1234);
    EXPECT_EQ(last->startSector, 0x0369);
    EXPECT_EQ(last->next, nullptr);
    EXPECT_EQ(r.pendingAfter, 0);
  }
}

TEST(CatalogueReader, NamesOfTheListedEntries) {
  struct Put { int index; uint16_t start; const char* name; };  // 11 characters each, NULs included
  // The NUL case expects blanks in their place, so "READ" with seven NULs must come back as "READ"
  // with seven blanks.
  struct Case { const char* what; std::vector<Put> entries; std::vector<std::string> names; };
  const Case cases[] = {
      {"entries zero and five only", {{0, 4, "A       B  "}, {5, 5, "C       D  "}}, {"A       B  ", "C       D  "}},
      {"NUL bytes in names are fill", {{0, 4, "F1\0\0\0\0\0\0BIN"}, {1, 5, "READ\0\0\0\0\0\0\0"}},
       {"F1      BIN", "READ       "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Heap heap(1 << 16);
    std::vector<uint8_t> img = BlankImage(kSingleDensity);
    for (const Put& e : c.entries) PutEntry(img, kSingleDensity, e.index, 0x42, 1, e.start, e.name);
    Reading r = Read(img, heap);
    ASSERT_EQ(r.read.status, CatalogueStatus::kMade);
    EXPECT_EQ(Names(r.read.catalogue), c.names);
  }
}

TEST(CatalogueReader, VtocIsCopiedFromTheDensitysPlace) {
  struct Case { Density d; size_t low, high; };  // bytes of VTOC elements 0 and 128 (0: none)
  for (Case c : {Case{kSingleDensity, 45968, 0}, Case{kEnhancedDensity, 45968, 45840}, Case{kDoubleDensity, 91536, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.d));
    ScratchDir dir;
    Heap heap(1 << 16);
    std::vector<uint8_t> img = BlankImage(c.d);
    // The first half rises from 2 and the second falls from 200, so halves that are swapped or
    // shifted cannot pass for each other.
    for (size_t i = 0; i < 128; ++i) img[c.low + i] = static_cast<uint8_t>(i + 2);  // VTOC code 2
    if (c.high)
      for (size_t i = 0; i < 128; ++i) img[c.high + i] = static_cast<uint8_t>(200 - i);
    if (c.d == kDoubleDensity) img[91920] = 0xEE;  // where grid sector 360 begins: not the VTOC
    Reading r = Read(img, heap);
    ASSERT_EQ(r.read.status, CatalogueStatus::kMade);
    // The 0xEE placed for double density is also the flags byte of a record the reader goes
    // through, the first one in front of block 1. It is not a file's flags, so the count stays 0.
    EXPECT_EQ(r.read.catalogue->fileCount, 0);
    EXPECT_EQ(r.read.catalogue->first, nullptr);
    for (size_t i = 0; i < 128; ++i) ASSERT_EQ(r.read.catalogue->vtoc[i], i + 2) << i;
    // A density with a 128-byte VTOC must leave the upper half of the catalogue's copy zero.
    for (size_t i = 0; i < 128; ++i) ASSERT_EQ(r.read.catalogue->vtoc[128 + i], c.high ? 200 - i : 0) << i;
  }
}

TEST(CatalogueReader, NineFileDoubleImageFromTheWriter) {
  ScratchDir dir;
  std::vector<ImageSource> files;
  // Eight entries fill a directory block, so the ninth file forces both the writer and the reader
  // on to the second block.
  for (int i = 0; i < 9; ++i) {
    std::string name = "F" + std::to_string(i) + ".BIN";
    WriteHostFile(name, PatternBytes(static_cast<size_t>(300 * i)));
    files.push_back({"F" + std::to_string(i) + "      .BIN", 300 * i});
  }
  Dos dos;
  NoProgress quiet;
  ASSERT_EQ(WriteImage(dos, kDoubleDensity, "NINE    .ATR", files, quiet).status, WriteStatus::kWritten);
  Heap heap(1 << 16);
  CatalogueRead r = ReadCatalogue(dos, heap, "NINE    .ATR", kDoubleImageSize);
  ASSERT_EQ(r.status, CatalogueStatus::kMade);
  ASSERT_EQ(r.catalogue->fileCount, 9);
  uint16_t start = 4;
  int i = 0;
  for (const AtariEntry* e = r.catalogue->first; e; e = e->next, ++i) {
    EXPECT_EQ(std::string(e->name, 11), "F" + std::to_string(i) + "      BIN");
    EXPECT_EQ(e->startSector, start);
    // The count is rounded up to whole sectors of 253 data bytes, with one for the empty file: 300
    // bytes take (300 + 252) / 253 = 2. The files lie one behind the other, so each count also
    // gives the next start.
    uint16_t count = static_cast<uint16_t>(i == 0 ? 1 : (300 * i + 252) / 253);
    EXPECT_EQ(e->sectorCount, count);
    start = static_cast<uint16_t>(start + count);
  }
  // The nine files take 48 sectors, so `start` ends at 52 and 706 - 48 = 658 must be free.
  EXPECT_EQ(VtocFree(r.catalogue->vtoc), 706 - (start - 4));
}

TEST(CatalogueReader, DoubleDensityReadsTheHalvesInFrontOfTheBlocksToo) {
  // All 128 records from the first directory record are read, as a file of records; the halves
  // in front of the blocks are zero as this program writes them, but another tool may put a
  // directory on the plain 256-byte grid, whose sector 361 begins in such a half.
  ScratchDir dir;
  Heap heap(1 << 16);
  std::vector<uint8_t> img = BlankImage(kDoubleDensity);
  for (int i = 0; i < 64; ++i) {
    // Start sectors from 100 upwards tell these entries from those in the halves, which use 0 to
    // 63.
    PutEntry(img, kDoubleDensity, i, 0x42, 1, static_cast<uint16_t>(100 + i), "E       BIN");
    Link(img, kDoubleDensity, static_cast<uint16_t>(100 + i), i, 0);
  }
  for (int k = 0; k < 8; ++k) {
    // The half in front of block k begins 128 bytes before it: 91792 - 128 = 91664 for block 0.
    uint8_t* half = img.data() + 91664 + 256 * k;
    for (int j = 0; j < 8; ++j) {
      // The 16 bytes are one whole record: flags, a count of 1, a start sector of 0 and the name.
      // Byte 3 is the low byte of the start, which is enough for numbers up to 63.
      std::memcpy(half + 16 * j, "\x42\x01\x00\x00\x00HALF    BIN", 16);
      half[16 * j + 3] = static_cast<uint8_t>(8 * k + j);
    }
  }
  Reading r = Read(img, heap);
  ASSERT_EQ(r.read.status, CatalogueStatus::kMade);
  EXPECT_EQ(r.read.catalogue->fileCount, 128);
  int i = 0;
  for (const AtariEntry* e = r.read.catalogue->first; e; e = e->next, ++i) {
    // Record order: half k (entries of starts 8k..8k+7), then block k (starts 100+8k..).
    int k = i / 16, j = i % 16;
    // For i = 20, k is 1 and j is 4, so the start is 12 from the half; for i = 28, j is 12 and the
    // start is 112 from the block.
    EXPECT_EQ(e->startSector, j < 8 ? 8 * k + j : 100 + 8 * k + (j - 8)) << i;
  }
  EXPECT_EQ(i, 128);
}

TEST(CatalogueReader, MemoryLimits) {
  ScratchDir dir;
  std::vector<uint8_t> img = BlankImage(kSingleDensity);
  for (int i = 0; i < 5; ++i) PutEntry(img, kSingleDensity, i, 0x42, 1, static_cast<uint16_t>(4 + i), "X       Y  ");
  {
    // With room for the bare catalogue structure and nothing more, the reader must report a lack
    // of memory, and not as a DOS error.
    Heap tiny(sizeof(ImageCatalogue));
    Reading r = Read(img, tiny);
    EXPECT_EQ(r.read.status, CatalogueStatus::kNoMemory);
    EXPECT_EQ(r.pendingAfter, 0);
  }
  {
    // There is room for the catalogue and two entries; the spare byte cannot hold a third. Running
    // out at that point is no failure: the entries that fitted are kept, and the count must agree
    // with the list.
    Heap two(AlignUp(sizeof(ImageCatalogue)) + AlignUp(sizeof(AtariEntry)) + sizeof(AtariEntry) + 1);
    Reading r = Read(img, two);
    ASSERT_EQ(r.read.status, CatalogueStatus::kMade);
    EXPECT_EQ(r.read.catalogue->fileCount, 2);
    EXPECT_EQ(Names(r.read.catalogue).size(), 2u);
  }
}

TEST(CatalogueReader, UnreadableFilesReportTheDosCode) {
  ScratchDir dir;
  Heap heap(1 << 16);
  Dos dos;
  CatalogueRead missing = ReadCatalogue(dos, heap, "NONE    .ATR", kSingleImageSize);
  EXPECT_EQ(missing.status, CatalogueStatus::kUnreadable);
  EXPECT_EQ(missing.dosError, kDosFileNotFound);
  // Listed at the image size, but cut short since: the directory read fails past the end.
  std::vector<uint8_t> img = BlankImage(kSingleDensity);
  // The file now ends 32 bytes into the VTOC at 45968, before the directory at 46096. The size
  // passed to the reader is still the full one, so the density is accepted and the failure comes
  // from reading.
  img.resize(46000);
  WriteHostFile("SHORT.ATR", img);
  // The blank-filled name must reach the host file SHORT.ATR; otherwise the code would be "file
  // not found".
  CatalogueRead cut = ReadCatalogue(dos, heap, "SHORT   .ATR", kSingleImageSize);
  EXPECT_EQ(cut.status, CatalogueStatus::kUnreadable);
  EXPECT_EQ(cut.dosError, kDosReadPastEnd);
  std::filesystem::create_directory("DIR.ATR");
  CatalogueRead folder = ReadCatalogue(dos, heap, "DIR     .ATR", kSingleImageSize);
  EXPECT_EQ(folder.status, CatalogueStatus::kUnreadable);
  // Only a non-zero code is asked for, not a particular one.
  EXPECT_NE(folder.dosError, 0);
  // All three reads shared this Dos, so an error left pending by the last of them would show here.
  EXPECT_EQ(dos.FileIoError(), 0);
}

}  // namespace
}  // namespace orbis
