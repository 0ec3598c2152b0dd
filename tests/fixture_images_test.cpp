// Images written by other ATR tools: listed as their directories and VTOCs say, and every file
// extracted byte for byte. The images are those of the shared fixtures folder (skipped when that
// folder is absent) and the same four kinds built here with their quirks (other_tools_images.h),
// which every clone tests; where the fixtures are there, the built ones equal them but for the
// boot sectors.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/catalogue_reader.h"
#include "image/file_extraction.h"
#include "image_test_support.h"
#include "other_tools_images.h"

namespace orbis {
namespace {

using namespace imagetest;

void ExpectListedAndExtracted(const OtherToolImage& f, const std::vector<uint8_t>& image) {
  ScratchDir dir;
  WriteHostFile("IMAGE.ATR", image);
  Dos dos;
  Heap heap(1 << 16);
  CatalogueRead r = ReadCatalogue(dos, heap, "IMAGE   .ATR", kSingleImageSize);
  ASSERT_EQ(r.status, CatalogueStatus::kMade);
  const ImageCatalogue* c = r.catalogue;
  EXPECT_EQ(c->density, kSingleDensity);
  EXPECT_EQ(c->vtoc[0], 2);
  EXPECT_EQ(VtocTotal(c->vtoc), f.total);
  EXPECT_EQ(VtocFree(c->vtoc), f.free);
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
  for (size_t k = 0; k < f.entries.size(); ++k) {
    EXPECT_TRUE(x.files[k].Extracted()) << x.files[k].dosName << " skipped at sector " << x.files[k].sector;
    std::string name = "F" + std::to_string(f.entries[k].size) + ".BIN";
    EXPECT_EQ(x.files[k].dosName, name);
    EXPECT_EQ(ReadHostFile(name), PatternBytes(f.entries[k].size)) << name;
  }
}

TEST(FixtureImages, ListAndExtractByteForByte) {
  std::filesystem::path folder = ORBIS_SHARED_FIXTURES;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "fixture folder " << folder << " is absent";
  for (const OtherToolImage& f : OtherToolImages()) {
    SCOPED_TRACE(f.fixture);
    ASSERT_TRUE(std::filesystem::exists(folder / f.fixture)) << folder / f.fixture;
    ExpectListedAndExtracted(f, ReadHostFile(folder / f.fixture));
  }
}

TEST(FixtureImages, TheImagesBuiltHereEqualThemButForTheBootSectors) {
  std::filesystem::path folder = ORBIS_SHARED_FIXTURES;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "fixture folder " << folder << " is absent";
  const size_t bootEnd = 16 + 3 * 128;
  for (const OtherToolImage& f : OtherToolImages()) {
    SCOPED_TRACE(f.fixture);
    std::vector<uint8_t> fixture = ReadHostFile(folder / f.fixture), built = BuiltImage(f);
    ASSERT_EQ(built.size(), fixture.size());
    EXPECT_TRUE(std::equal(fixture.begin(), fixture.begin() + 16, built.begin()));
    EXPECT_TRUE(std::equal(fixture.begin() + bootEnd, fixture.end(), built.begin() + bootEnd));
  }
}

TEST(OtherToolImages, ListAndExtractByteForByte) {
  for (const OtherToolImage& f : OtherToolImages()) {
    SCOPED_TRACE(f.fixture);
    ExpectListedAndExtracted(f, BuiltImage(f));
  }
}

}  // namespace
}  // namespace orbis
