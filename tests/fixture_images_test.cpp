// Images written by other ATR tools: listed as their directories and VTOCs say, and every file
// extracted byte for byte. The images are read from the shared fixtures folder (copied into a
// scratch directory for each case); the tests are skipped when that folder is absent.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/catalogue_reader.h"
#include "image/file_extraction.h"
#include "image_test_support.h"

namespace orbis {
namespace {

using namespace imagetest;

// The name is the raw 11 bytes of a directory entry, eight and three padded with blanks and
// without a dot. The size is not in the directory: it yields the name and contents the extracted
// file must have.
struct Listed { const char* name; size_t size; uint16_t sectors, start; };
struct Fixture {
  const char* file;
  uint16_t total, free;
  std::vector<Listed> entries;
};

// A 128-byte sector holds 125 bytes of data, so 125 bytes take one sector and 126 take two; 5000 /
// 125 gives 40. The files lie back to back from sector 4, and here even the empty one takes a
// sector. Together they use 447, which leaves 707 - 447 = 260 free.
const std::vector<Listed> kSeven = {{"F0      BIN", 0, 1, 4},     {"F1      BIN", 1, 1, 5},
                                    {"F125    BIN", 125, 1, 6},   {"F126    BIN", 126, 2, 7},
                                    {"F250    BIN", 250, 2, 9},   {"F5000   BIN", 5000, 40, 11},
                                    {"F50000  BIN", 50000, 400, 51}};

// The free count is the one stored in the VTOC, not one worked out from the files: the last image
// states 707 free of 707 although its files fill 446 sectors. Where the empty file has no sector,
// its start is 0 and the later files begin one sector lower.
const Fixture kFixtures[] = {
    {"dos2-sd.atr", 707, 260, kSeven},
    {"mydos-sd.atr", 708, 261, kSeven},
    {"dos2-sd-empty-start0.atr", 707, 261,
     {{"F0      BIN", 0, 0, 0}, {"F1      BIN", 1, 1, 4}, {"F125    BIN", 125, 1, 5}, {"F126    BIN", 126, 2, 6},
      {"F250    BIN", 250, 2, 8}, {"F5000   BIN", 5000, 40, 10}, {"F50000  BIN", 50000, 400, 50}}},
    {"dos2-sd-nul-names.atr", 707, 707,
     {{"F1      BIN", 1, 1, 4}, {"F125    BIN", 125, 1, 5}, {"F126    BIN", 126, 2, 6}, {"F250    BIN", 250, 2, 8},
      {"F5000   BIN", 5000, 40, 10}, {"F50000  BIN", 50000, 400, 50}}},
};

TEST(FixtureImages, ListAndExtractByteForByte) {
  std::filesystem::path folder = ORBIS_SHARED_FIXTURES;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "fixture folder " << folder << " is absent";
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    std::filesystem::path source = folder / f.file;
    ASSERT_TRUE(std::filesystem::exists(source)) << source;
    ScratchDir dir;
    std::filesystem::copy_file(source, "IMAGE.ATR");
    Dos dos;
    Heap heap(1 << 16);
    CatalogueRead r = ReadCatalogue(dos, heap, "IMAGE   .ATR", kSingleImageSize);
    ASSERT_EQ(r.status, CatalogueStatus::kMade);
    const ImageCatalogue* c = r.catalogue;
    EXPECT_EQ(c->density, kSingleDensity);
    EXPECT_EQ(c->vtoc[0], 2);
    EXPECT_EQ(VtocTotal(c->vtoc), f.total);
    EXPECT_EQ(VtocFree(c->vtoc), f.free);
    // Must stop the test on a mismatch, since the loop below indexes the expected entries by
    // position.
    ASSERT_EQ(c->fileCount, f.entries.size());
    std::vector<const AtariEntry*> all;
    size_t i = 0;
    for (const AtariEntry* e = c->first; e; e = e->next, ++i) {
      EXPECT_EQ(e->flags, 0x42);
      EXPECT_EQ(std::string(e->name, 11), f.entries[i].name);
      EXPECT_EQ(e->sectorCount, f.entries[i].sectors);
      EXPECT_EQ(e->startSector, f.entries[i].start);
      all.push_back(e);
    }
    NoProgress quiet;
    ExtractResult x = ExtractEntries(dos, "IMAGE   .ATR", kSingleDensity, all, quiet);
    ASSERT_FALSE(x.fatal) << x.message;
    // Results come in the order of the entries passed in. The expected host name is built from the
    // size, so 5000 gives F5000.BIN.
    for (size_t k = 0; k < f.entries.size(); ++k) {
      EXPECT_TRUE(x.files[k].Extracted()) << SkipText(x.files[k]);
      std::string name = "F" + std::to_string(f.entries[k].size) + ".BIN";
      EXPECT_EQ(x.files[k].dosName, name);
      EXPECT_EQ(ReadHostFile(name), PatternBytes(f.entries[k].size)) << name;
    }
  }
}

}  // namespace
}  // namespace orbis
