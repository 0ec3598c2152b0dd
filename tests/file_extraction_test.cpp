// The extractor: round trips through the writer in the three densities, and untrusted images
// (loops, sectors out of range, bad counts, bad names) that skip one file and extract the rest.
#include "image/file_extraction.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "image/catalogue_reader.h"
#include "image/image_writer.h"
#include "image_test_support.h"

namespace orbis {
namespace {

using namespace imagetest;

// Keeps the finished text of each report. `name` is only a view, so Report turns it into an owned
// string at once and the tests can compare the texts after the extraction has ended.
class RecordingProgress : public ImageProgress {
 public:
  void Report(ImageStep step, std::string_view name, int number) override {
    texts.push_back(ProgressText(step, name, number));
  }
  std::vector<std::string> texts;
};

// Follows the `next` links and keeps their order, so index i in the result is the i-th file of the
// catalogue. The pointers still belong to the catalogue, which has to outlive the vector. An empty
// list gives an empty vector, but `c` itself must not be null.
std::vector<const AtariEntry*> AllEntries(const ImageCatalogue* c) {
  std::vector<const AtariEntry*> v;
  for (const AtariEntry* e = c->first; e; e = e->next) v.push_back(e);
  return v;
}

struct RoundTrip {
  const char* what;
  Density density;
  std::vector<size_t> sizes;
};

// Writes files into an image, reads its catalogue back and extracts from it, then compares each
// file byte for byte with the pattern it was made from.
TEST(FileExtraction, RoundTripsInEveryDensity) {
  // The sizes sit around the data bytes of a sector: 125 in single and enhanced density, 253 in
  // double. So 125 fills one sector, 126 needs a second with one byte in it, and 250 is exactly
  // two. The 0 checks that an empty file comes back as an empty file.
  const std::vector<size_t> small = {0, 1, 124, 125, 126, 250, 253, 254, 5000};
  const std::vector<RoundTrip> cases = {
      {"small files, single", kSingleDensity, small},
      {"small files, enhanced", kEnhancedDensity, small},
      {"small files, double", kDoubleDensity, small},
      {"crossing the system area, single", kSingleDensity, {125u * 350, 125u * 20 + 3, 0, 7}},
      {"crossing the system area, enhanced", kEnhancedDensity, {125u * 600 + 1, 125u * 300}},
      {"crossing the system area, double", kDoubleDensity, {253u * 357, 253u * 2 + 100, 1}},
      {"full single", kSingleDensity, {125u * 700, 125u * 8}},
      {"nine files, double", kDoubleDensity, {1, 2, 3, 4, 5, 6, 7, 8, 9000}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::vector<ImageSource> files;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      std::string name = "F" + std::to_string(i) + ".BIN";
      WriteHostFile(name, PatternBytes(c.sizes[i], static_cast<unsigned>(i)));
      // The image code takes names padded to eight characters, a dot and the extension: for i = 0,
      // "F0" plus 7 - 1 = 6 blanks plus ".BIN" makes 12 characters. The host file made above has
      // the short form, F0.BIN.
      files.push_back({"F" + std::to_string(i) + std::string(7 - std::to_string(i).size(), ' ') + ".BIN",
                       static_cast<int32_t>(c.sizes[i])});
    }
    Dos dos;
    NoProgress quiet;
    WriteResult w = WriteImage(dos, c.density, "IMAGE   .ATR", files, quiet);
    ASSERT_EQ(w.status, WriteStatus::kWritten) << w.message;
    // With the sources gone, the files compared at the end can only have come out of the image.
    for (size_t i = 0; i < c.sizes.size(); ++i) std::filesystem::remove("F" + std::to_string(i) + ".BIN");
    Heap heap(1 << 16);
    CatalogueRead cat = ReadCatalogue(dos, heap, "IMAGE   .ATR", LayoutOf(c.density).fileSize);
    ASSERT_EQ(cat.status, CatalogueStatus::kMade);
    ASSERT_EQ(cat.catalogue->fileCount, c.sizes.size());
    RecordingProgress progress;
    ExtractResult x = ExtractEntries(dos, "IMAGE   .ATR", c.density, AllEntries(cat.catalogue), progress);
    ASSERT_FALSE(x.fatal) << x.message;
    // Must stop the test on a mismatch, since the loop below indexes `x.files` by the source
    // files' numbers.
    ASSERT_EQ(x.files.size(), c.sizes.size());
    // Progress numbers count from 1, so F0 is reported as number 1.
    EXPECT_EQ(progress.texts.front(), "EXTRACTING: F0      .BIN (1)");
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_TRUE(x.files[i].Extracted()) << "file " << i << " skipped at sector " << x.files[i].sector;
      // The index goes into PatternBytes here as it did when the source was written, which ties
      // each output to its own source.
      EXPECT_EQ(ReadHostFile("F" + std::to_string(i) + ".BIN"), PatternBytes(c.sizes[i], static_cast<unsigned>(i)))
          << "file " << i;
    }
  }
}

// ---- hand-made images ----

struct Maker {
  // Starts with an image of the full size for the density, all zero except for the 16 header
  // bytes. No directory is written into it: the tests hand their entries straight to
  // ExtractEntries.
  explicit Maker(Density d) : layout(LayoutOf(d)), img(static_cast<size_t>(layout.fileSize), 0) {
    AtrHeader h = MakeAtrHeader(layout);
    std::memcpy(img.data(), h.bytes, 16);
  }
  // The pointer leads into `img`, so it is good only until `img` is resized. Nothing checks `n`
  // here; it has to be a sector that lies inside the image.
  uint8_t* Sector(uint32_t n) { return img.data() + ByteOfSector(layout, n); }
  // Sector n holds `count` bytes of value `fill` and links to `next`.
  void Data(uint32_t n, uint8_t count, uint16_t next, uint8_t fill) {
    // Fills the whole data area whatever `count` says, so an extractor that took more bytes than
    // the count would show them in its output. The count is not limited either, which lets a test
    // store 126 in a 125-byte sector.
    std::memset(Sector(n), fill, static_cast<size_t>(layout.dataBytes));
    PackLink(layout, Sector(n), {0, next, count});
  }
  // `name` is the eight name characters and three extension characters without a dot. Exactly 11
  // bytes are copied, so zero bytes inside the name survive, which the bad-name cases need.
  AtariEntry Entry(const char name[12], uint16_t count, uint16_t start) {
    AtariEntry e{};
    e.flags = 0x42;
    std::memcpy(e.name, name, 11);
    e.sectorCount = count;
    e.startSector = start;
    return e;
  }
  // Has to stay declared before `img`: members are initialised in order of declaration, and the
  // size of `img` is taken from `layout`.
  const DensityLayout& layout;
  std::vector<uint8_t> img;
};

// Each case places one damaged file between two good ones, and checks the reason for the skip, the
// sector it is reported at, and that both neighbours are still extracted.
TEST(FileExtraction, DamagedChainsSkipOnlyTheirFile) {
  struct Case { const char* what; Density d; ExtractSkip why; uint16_t at; };
  const Case cases[] = {
      {"a loop back to the start", kSingleDensity, ExtractSkip::kChainLoops, 10},
      {"a sector linking to itself", kDoubleDensity, ExtractSkip::kChainLoops, 20},
      {"a next sector past the image", kSingleDensity, ExtractSkip::kSectorOutOfRange, 721},
      {"a next sector past the double image", kDoubleDensity, ExtractSkip::kSectorOutOfRange, 1000},
      {"a start sector of 0", kEnhancedDensity, ExtractSkip::kSectorOutOfRange, 0},
      {"a start sector past the image", kEnhancedDensity, ExtractSkip::kSectorOutOfRange, 1121},
      {"a count of 126", kSingleDensity, ExtractSkip::kCountTooLarge, 11},
      {"a count of 254", kDoubleDensity, ExtractSkip::kCountTooLarge, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Maker m(c.d);
    m.Data(4, 5, 0, 'a');  // GOOD1: five bytes
    AtariEntry bad = m.Entry("BAD     BIN", 3, 10);
    switch (c.why) {
      case ExtractSkip::kChainLoops:
        // The chain 10, 11, 12 leads back to 10, so the sector reported is the one met for the
        // second time, after 300 bytes of seemingly good data.
        if (c.at == 10) { m.Data(10, 100, 11, 'b'); m.Data(11, 100, 12, 'b'); m.Data(12, 100, 10, 'b'); }
        else { bad.startSector = 20; m.Data(20, 100, 20, 'b'); }
        break;
      case ExtractSkip::kSectorOutOfRange:
        // Picks where the bad number goes: 0 and 1121 become the entry's start sector, while 721
        // and 1000 go into the link of sector 10, so there the chain fails only after a good first
        // sector.
        if (c.at == 0 || c.at > 1000) bad.startSector = c.at;
        else m.Data(10, 100, c.at, 'b');
        if (c.at == 721) m.Data(10, 100, 721, 'b');
        break;
      case ExtractSkip::kCountTooLarge:
        // Sector 10 holds 125 bytes, the most that is allowed, so the chain passes it and fails at
        // 11. The double density case fails at its first sector.
        if (c.at == 11) { m.Data(10, 125, 11, 'b'); m.Data(11, 126, 0, 'b'); }
        else { bad.startSector = 20; m.Data(20, 254, 0, 'b'); }
        break;
      default: break;
    }
    m.Data(30, 7, 0, 'c');  // GOOD2
    WriteHostFile("DISK.ATR", m.img);
    // An older file with the damaged entry's name. It has to survive even where the chain breaks
    // after some sectors were read, so a partly extracted file must not take its place.
    WriteHostFile("BAD.BIN", {'o', 'l', 'd'});
    AtariEntry good1 = m.Entry("GOOD1   BIN", 1, 4), good2 = m.Entry("GOOD2   BIN", 1, 30);
    Dos dos;
    NoProgress quiet;
    ExtractResult x = ExtractEntries(dos, "DISK    .ATR", c.d, {&good1, &bad, &good2}, quiet);
    ASSERT_FALSE(x.fatal) << x.message;
    ASSERT_EQ(x.files.size(), 3u);
    EXPECT_TRUE(x.files[0].Extracted());
    EXPECT_EQ(x.files[1].skip, c.why);
    EXPECT_EQ(x.files[1].sector, c.at);
    EXPECT_TRUE(x.files[2].Extracted());
    EXPECT_EQ(x.Skipped(), 1);
    EXPECT_EQ(x.files[1].dosName, "BAD.BIN");
    EXPECT_EQ(ReadHostFile("BAD.BIN"), (std::vector<uint8_t>{'o', 'l', 'd'}));  // the older file stays
    EXPECT_EQ(ReadHostFile("GOOD1.BIN"), std::vector<uint8_t>(5, 'a'));
    EXPECT_EQ(ReadHostFile("GOOD2.BIN"), std::vector<uint8_t>(7, 'c'));
    // The four are DISK.ATR, BAD.BIN, GOOD1.BIN and GOOD2.BIN; a fifth would be a leftover
    // temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 4);
  }
}

// Covers blank, zero-filled and dotted names, path and drive characters, control characters,
// wildcards and a missing base name. The valid cases show that zero bytes count as padding, that
// an empty extension drops the dot and that lower case becomes upper case.
TEST(FileExtraction, OutputNamesDosCannotTakeAreSkipped) {
  struct Case { const char* name; bool valid; const char* dosName; };
  const Case cases[] = {
      {"           ", false, ""},          {"\0\0\0\0\0\0\0\0\0\0\0", false, ""},
      {".          ", false, ""},          {"..         ", false, ""},
      {"A/B     BIN", false, ""},          {"A\\B     BIN", false, ""},
      {"C:      BIN", false, ""},          {"A\x01      BIN", false, ""},
      {"A*      BIN", false, ""},          {"        BIN", false, ""},
      {"README     ", true, "README"},     {"F1\0\0\0\0\0\0BIN", true, "F1.BIN"},
      {"lower   txt", true, "LOWER.TXT"},  {"ABCDEFGHXYZ", true, "ABCDEFGH.XYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    ScratchDir dir;
    Maker m(kSingleDensity);
    m.Data(4, 3, 0, 'z');
    WriteHostFile("DISK.ATR", m.img);
    // Both entries start at sector 4 on purpose. In the valid cases both must be extracted, so a
    // sector used by one file must not count as a loop in the next.
    AtariEntry e = m.Entry(c.name, 1, 4), after = m.Entry("AFTER   BIN", 1, 4);
    Dos dos;
    RecordingProgress progress;
    ExtractResult x = ExtractEntries(dos, "DISK    .ATR", kSingleDensity, {&e, &after}, progress);
    ASSERT_FALSE(x.fatal) << x.message;
    ASSERT_EQ(x.files.size(), 2u);
    // Even a refused name is given in the padded form, 8 + 1 + 3 = 12 characters with no zero
    // bytes, so it can be shown to the user.
    EXPECT_EQ(x.files[0].outputName.size(), 12u);
    EXPECT_EQ(x.files[0].outputName[8], '.');
    EXPECT_EQ(x.files[0].outputName.find('\0'), std::string::npos);
    EXPECT_EQ(x.files[0].Extracted(), c.valid);
    if (c.valid) {
      EXPECT_EQ(x.files[0].dosName, c.dosName);
      EXPECT_EQ(ReadHostFile(c.dosName), std::vector<uint8_t>(3, 'z'));
    } else {
      EXPECT_EQ(x.files[0].skip, ExtractSkip::kBadName);
      EXPECT_EQ(x.files[0].dosName, "");
    }
    EXPECT_TRUE(x.files[1].Extracted());
    // The image and AFTER.BIN are there in each case; a valid name adds its own file as the third.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()),
              c.valid ? 3 : 2);
  }
}

TEST(FileExtraction, AnEntryNamedLikeTheImageDoesNotReplaceIt) {
  // The image is opened by its DOS name, which also finds a lower-case host file, so the check has
  // to recognise the image under either spelling.
  for (const char* imageHostName : {"DISK.ATR", "disk.atr"}) {
    SCOPED_TRACE(imageHostName);
    ScratchDir dir;
    Maker m(kSingleDensity);
    m.Data(4, 3, 0, 'z');
    WriteHostFile(imageHostName, m.img);
    AtariEntry self = m.Entry("DISK    ATR", 1, 4), other = m.Entry("OTHER   BIN", 1, 4);
    Dos dos;
    RecordingProgress progress;
    ExtractResult x = ExtractEntries(dos, "DISK    .ATR", kSingleDensity, {&self, &other}, progress);
    ASSERT_FALSE(x.fatal) << x.message;
    ASSERT_EQ(x.files.size(), 2u);
    EXPECT_EQ(x.files[0].skip, ExtractSkip::kIsTheImage);
    EXPECT_EQ(x.files[0].dosName, "DISK.ATR");
    EXPECT_EQ(ReadHostFile(imageHostName), m.img);
    EXPECT_TRUE(x.files[1].Extracted());
  }
}

// A chain ends at a link of 0, not at a sector with count 0: MIXED goes on through the empty
// sector 6 and gets 10 + 3 = 13 bytes.
TEST(FileExtraction, EmptyEntriesAndCountZeroSectors) {
  ScratchDir dir;
  Maker m(kDoubleDensity);
  m.Data(4, 0, 0, 'q');    // one sector of count 0
  m.Data(5, 10, 6, 'r');   // 10 bytes, then a count-0 sector, then 3 bytes
  m.Data(6, 0, 7, 's');
  m.Data(7, 3, 0, 't');
  // Rewrites only the link of sector 5, with the same next sector and count but a file number of
  // 42.
  PackLink(m.layout, m.Sector(5), {42, 6, 10});  // file number bits are not checked
  WriteHostFile("DISK.ATR", m.img);
  WriteHostFile("START0.BIN", {1, 2, 3});
  // START0 has sector count 0 and start sector 0, which is a valid empty file and replaces the
  // older three bytes. The same start sector with a count of 3 is skipped as out of range in the
  // damaged-chain test.
  AtariEntry empty0 = m.Entry("START0  BIN", 0, 0), empty1 = m.Entry("ZERO    BIN", 1, 4);
  AtariEntry mixed = m.Entry("MIXED      ", 3, 5);
  Dos dos;
  RecordingProgress progress;
  ExtractResult x = ExtractEntries(dos, "DISK    .ATR", kDoubleDensity, {&empty0, &empty1, &mixed}, progress);
  ASSERT_FALSE(x.fatal) << x.message;
  for (const ExtractedFile& f : x.files) EXPECT_TRUE(f.Extracted()) << f.dosName << " skipped at sector " << f.sector;
  EXPECT_TRUE(ReadHostFile("START0.BIN").empty());
  EXPECT_TRUE(HostFileExists("ZERO.BIN"));
  EXPECT_TRUE(ReadHostFile("ZERO.BIN").empty());
  std::vector<uint8_t> expect(10, 'r');
  expect.insert(expect.end(), 3, 't');
  EXPECT_EQ(ReadHostFile("MIXED"), expect);
  EXPECT_EQ(progress.texts, (std::vector<std::string>{"EXTRACTING: START0  .BIN (1)", "EXTRACTING: ZERO    .BIN (2)",
                                                      "EXTRACTING: MIXED   .    (3)"}));
}

TEST(FileExtraction, ImageThatCannotBeOpenedIsFatal) {
  ScratchDir dir;
  Maker m(kSingleDensity);
  AtariEntry e = m.Entry("X       BIN", 1, 4);
  Dos dos;
  NoProgress quiet;
  ExtractResult x = ExtractEntries(dos, "GONE    .ATR", kSingleDensity, {&e}, quiet);
  EXPECT_TRUE(x.fatal);
  EXPECT_EQ(x.dosError, kDosFileNotFound);
  EXPECT_NE(x.message.find("GONE.ATR"), std::string::npos) << x.message;
  EXPECT_TRUE(x.files.empty());
  // The error is handed over in the result; the file services must not be left with it still
  // pending.
  EXPECT_EQ(dos.FileIoError(), 0);
}

TEST(FileExtraction, ImageCutShortSkipsTheFilesBeyondItsEnd) {
  ScratchDir dir;
  Maker m(kSingleDensity);
  m.Data(4, 5, 600, 'a');
  m.Data(5, 6, 0, 'b');
  // Cuts the file just before sector 500. Sector 600 is still a valid number for the density, so
  // the reason is kImageTooShort and not kSectorOutOfRange.
  m.img.resize(static_cast<size_t>(ByteOfSector(m.layout, 500)));
  WriteHostFile("DISK.ATR", m.img);
  AtariEntry cut = m.Entry("CUT     BIN", 2, 4), fine = m.Entry("FINE    BIN", 1, 5);
  Dos dos;
  NoProgress quiet;
  ExtractResult x = ExtractEntries(dos, "DISK    .ATR", kSingleDensity, {&cut, &fine}, quiet);
  ASSERT_FALSE(x.fatal) << x.message;
  EXPECT_EQ(x.files[0].skip, ExtractSkip::kImageTooShort);
  EXPECT_EQ(x.files[0].sector, 600);
  EXPECT_FALSE(HostFileExists("CUT.BIN"));
  EXPECT_EQ(ReadHostFile("FINE.BIN"), std::vector<uint8_t>(6, 'b'));
}

// Unlike a damaged chain, a failed write is fatal: the entry after it is not tried, though its own
// single byte would fit under the limit.
TEST(FileExtraction, WriteFailureEndsTheExtraction) {
  ScratchDir dir;
  Maker m(kSingleDensity);
  // Forty full sectors, 4 to 43, make 40 * 125 = 5000 bytes, well over the 1000-byte limit set
  // below.
  for (uint16_t s = 4; s < 44; ++s) m.Data(s, 125, s == 43 ? 0 : static_cast<uint16_t>(s + 1), 'w');
  m.Data(50, 1, 0, 'x');
  WriteHostFile("DISK.ATR", m.img);
  AtariEntry big = m.Entry("BIG     BIN", 40, 4), next = m.Entry("NEXT    BIN", 1, 50);
  struct rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards. The image is
  // larger than this and has to be written before the limit applies.
  small.rlim_cur = 1000;
  // By default SIGXFSZ would end the test process at the limit; when it is ignored, the write
  // fails with an error that the extractor can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  Dos dos;
  NoProgress quiet;
  ExtractResult x = ExtractEntries(dos, "DISK    .ATR", kSingleDensity, {&big, &next}, quiet);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(x.fatal);
  EXPECT_EQ(x.dosError, kDosWriteFailed);
  EXPECT_NE(x.message.find("BIG.BIN"), std::string::npos) << x.message;
  EXPECT_FALSE(HostFileExists("BIG.BIN"));
  EXPECT_FALSE(HostFileExists("NEXT.BIN"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace orbis
