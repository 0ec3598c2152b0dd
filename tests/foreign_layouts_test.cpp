// The layouts other tools write, built byte by byte from their facts (atr_builder.h): double
// density whose boot sectors hold 128 bytes (183,952 bytes) with DOS 2 or MyDOS, and the 1,040
// sectors of enhanced density with DOS 2.5 (a second VTOC in sector 1,024, files above sector 719 flagged 0x03) or MyDOS (a
// VTOC in sectors 360 and 359, files with 16-bit links). list, extract and check read them; the
// catalogue reader lists the same entries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "atr_builder.h"
#include "dos/heap.h"
#include "image/atr_format.h"
#include "image/catalogue_reader.h"
#include "image_test_support.h"
#include "tool_run.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
using namespace imagetest;
using testing::RunTool;
using testing::ToolRun;
namespace atr = testing::atr;

struct Layout {
  const char* what;
  int32_t size;
  System system;
  std::string density;   // as list shows it
  std::string checked;   // check's last line
  uint32_t total;
};

void ExpectRead(const Layout& l, AtrBuilder& b, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  ScratchDir dir;
  WriteHostFile("X.ATR", b.Finish());
  ToolRun list = RunTool({"list", "X.ATR"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "density: " + l.density);
  EXPECT_NE(list.out.find("total sectors: " + std::to_string(l.total) + "\n"), std::string::npos) << list.out;
  ToolRun check = RunTool({"check", "X.ATR"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out.substr(check.out.rfind('\n', check.out.size() - 2) + 1), "X.ATR: " + l.checked + "\n") << check.out;
  fs::create_directory("out");
  ToolRun x = RunTool({"extract", "X.ATR", "-C", "out"});
  ASSERT_EQ(x.status, 0) << x.err;
  for (const auto& [name, data] : files) {
    EXPECT_EQ(ReadHostFile("out/" + name), data) << name;
    EXPECT_NE(list.out.find(name), std::string::npos);
    EXPECT_NE(list.out.find("  " + std::to_string(data.size()) + "\n"), std::string::npos) << name;
  }
  // The catalogue reader of the interactive program lists the same entries.
  Dos dos;
  Heap heap(1 << 16);
  CatalogueRead cat = ReadCatalogue(dos, heap, "X.ATR", l.size);
  ASSERT_EQ(cat.status, CatalogueStatus::kMade);
  EXPECT_EQ(cat.catalogue->fileCount, files.size());
  // add and delete keep the layout: the same size, sound, the other files as they were.
  ToolRun del = RunTool({"delete", "X.ATR", files[0].first});
  EXPECT_EQ(del.status, 0) << del.err;
  WriteHostFile("NEW.BIN", PatternBytes(700, 9));
  ToolRun add = RunTool({"add", "X.ATR", "NEW.BIN"});
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(ReadHostFile("X.ATR").size(), static_cast<size_t>(l.size));
  ToolRun again = RunTool({"check", "X.ATR"});
  EXPECT_EQ(again.status, 0) << again.out;
  fs::create_directory("out2");
  ToolRun x2 = RunTool({"extract", "X.ATR", "-C", "out2"});
  ASSERT_EQ(x2.status, 0) << x2.err;
  for (size_t i = 1; i < files.size(); ++i) EXPECT_EQ(ReadHostFile("out2/" + files[i].first), files[i].second);
  EXPECT_EQ(ReadHostFile("out2/NEW.BIN"), PatternBytes(700, 9));
  EXPECT_FALSE(HostFileExists("out2/" + files[0].first));
}

TEST(ForeignLayouts, DoubleDensityWith128ByteBootSectors) {
  for (System system : {System::kDos2, System::kMyDos}) {
    bool dos2 = system == System::kDos2;
    SCOPED_TRACE(dos2 ? "DOS 2" : "MyDOS");
    Layout l{"", kShortBootDoubleImageSize, system, "double (128-byte boot sectors)",
             std::string("double density (128-byte boot sectors), clean") + (dos2 ? ", 1 note" : ""), dos2 ? 707u : 708u};
    AtrBuilder b(atr::kCommonDouble, system);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"F1.BIN", PatternBytes(600)},
        {"ACROSS.DAT", PatternBytes(253 * 3 + 10, 1)},  // 358, 359, then 369 and 370
        {"EMPTY", {}},
        {"LAST.BIN", PatternBytes(253 * 2, 2)},
    };
    b.File(0, "F1      BIN", 0x42, Sectors(4, 6), files[0].second);
    b.File(1, "ACROSS  DAT", 0x42, Join(Sectors(358, 359), Sectors(369, 370)), files[1].second);
    b.File(2, "EMPTY      ", 0x42, {7}, files[2].second);
    b.File(3, "LAST    BIN", 0x62, dos2 ? Sectors(718, 719) : Sectors(719, 720), files[3].second);  // locked
    ExpectRead(l, b, files);
  }
}

TEST(ForeignLayouts, EnhancedDensityOf1040SectorsWithDos25) {
  Layout l{"", kDriveEnhancedImageSize, System::kDos25, "enhanced (1040 sectors)",
           "enhanced density (1040 sectors), clean", 1010};
  AtrBuilder b(atr::kDriveEnhanced, System::kDos25);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"LOW.BIN", PatternBytes(300)},
      {"HIGH.DAT", PatternBytes(125 * 5 + 1, 4)},  // over 719, past 720, up to 1,023
      {"LOCKED.BIN", PatternBytes(125, 5)},
  };
  b.File(0, "LOW     BIN", 0x42, Sectors(4, 6), files[0].second);
  b.File(1, "HIGH    DAT", 0x03, {718, 719, 721, 900, 1022, 1023}, files[1].second);
  b.File(2, "LOCKED  BIN", 0x23, {950}, files[2].second);
  ExpectRead(l, b, files);
  ScratchDir dir;
  WriteHostFile("X.ATR", b.Finish());
  ToolRun json = RunTool({"list", "--json", "X.ATR"});
  EXPECT_NE(json.out.find("\"freeSectors\": " + std::to_string(1010 - 3 - 6 - 1)), std::string::npos) << json.out;
  // The second VTOC's copy of the bitmap must agree with the first.
  std::vector<uint8_t> bad = b.Finish();
  bad[16 + 1023 * 128 + 5] ^= 0x01;
  WriteHostFile("BAD.ATR", bad);
  ToolRun c = RunTool({"check", "BAD.ATR"});
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.out.find("problem: the second VTOC's copy of the bitmap of sectors 48 to 719 differs from the VTOC"),
            std::string::npos) << c.out;
}

TEST(ForeignLayouts, EnhancedDensityOf1040SectorsWithMyDos) {
  Layout l{"", kDriveEnhancedImageSize, System::kMyDos, "enhanced (1040 sectors)",
           "enhanced density (1040 sectors), clean", 1027};
  AtrBuilder b(atr::kDriveEnhanced, System::kMyDos);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"A.BIN", PatternBytes(400)},
      {"TOP.DAT", PatternBytes(125 * 9, 6)},  // through sector 1,024 to 1,040: 16-bit links
  };
  b.File(0, "A       BIN", 0x46, Sectors(4, 7), files[0].second);
  b.File(1, "TOP     DAT", 0x46, Join(Sectors(1020, 1025), Sectors(1038, 1040)), files[1].second);
  ExpectRead(l, b, files);
}

// The older placement of a 184,336-byte double-density image: 128-byte boot sectors, the data
// sectors 384 bytes earlier than this program puts them, 384 bytes of padding at the end.
TEST(ForeignLayouts, TheOlderPlacementOf184336ByteDoubleDensity) {
  for (atr::System system : {atr::System::kDos2, atr::System::kMyDos}) {
    for (size_t count : {8u, 11u}) {
      SCOPED_TRACE(std::to_string(count) + (system == atr::System::kDos2 ? " files, DOS 2" : " files, MyDOS"));
      atr::Builder b(atr::kOlderDouble, system);
      std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
      uint16_t next = 4;
      for (size_t i = 0; i < count; ++i) {
        size_t size = i == 3 ? 253 * 6 + 7 : 100 + 331 * i;
        std::vector<uint8_t> data = PatternBytes(size, static_cast<unsigned>(i));
        std::vector<uint16_t> sectors;
        if (i == 3) next = 356;  // across the system area: 356 to 359, then 369 on
        for (size_t n = 0; n < (size + 252) / 253; ++n) {
          sectors.push_back(next);
          next = next == 359 ? 369 : static_cast<uint16_t>(next + 1);
        }
        std::string name = "F" + std::to_string(i);
        b.File(361, static_cast<int>(i), (name + "       ").substr(0, 8) + "BIN", 0x42, sectors, data);
        files.push_back({name + ".BIN", data});
      }
      ScratchDir dir;
      WriteHostFile("OLD.ATR", b.Finish());
      ToolRun list = RunTool({"list", "OLD.ATR"});
      ASSERT_EQ(list.status, 0) << list.err;
      EXPECT_EQ(list.out.substr(0, list.out.find('\n')),
                "density: double (older placement: 128-byte boot sectors, 384 bytes of padding)");
      for (const auto& [name, data] : files)
        EXPECT_NE(list.out.find(" " + std::to_string(data.size()) + "\n"), std::string::npos) << name;
      ToolRun check = RunTool({"check", "OLD.ATR"});
      EXPECT_EQ(check.status, 0) << check.out;
      std::vector<uint8_t> unpadded = ReadHostFile("OLD.ATR");  // a header that leaves out the padding
      unpadded[2] = 11496 & 0xFF;
      unpadded[3] = 11496 >> 8;
      WriteHostFile("UNPADDED.ATR", unpadded);
      ToolRun c2 = RunTool({"check", "UNPADDED.ATR"});
      EXPECT_EQ(c2.status, 0) << c2.out;
      EXPECT_NE(c2.out.find("note: the header counts the sectors without the 384 bytes of padding"), std::string::npos);
      fs::create_directory("out");
      ToolRun x = RunTool({"extract", "OLD.ATR", "-C", "out"});
      ASSERT_EQ(x.status, 0) << x.err;
      for (const auto& [name, data] : files) EXPECT_EQ(ReadHostFile("out/" + name), data) << name;
      // add and delete write only this program's placement: they leave this one alone.
      ToolRun del = RunTool({"delete", "OLD.ATR", "F0.BIN"});
      EXPECT_EQ(del.status, 1);
    }
  }
}

// An image whose chains fit neither placement is not read as either: no file comes out wrong.
TEST(ForeignLayouts, A184336ByteImageThatFitsNeitherPlacementIsRefused) {
  ScratchDir dir;
  atr::Builder b(atr::kDouble, atr::System::kMyDos);
  for (int i = 0; i < 4; ++i) b.Entry(361, i, 0x42, "F" + std::to_string(i) + "      BIN", 3, static_cast<uint16_t>(10 + 7 * i));
  WriteHostFile("NONE.ATR", b.Finish());
  const std::string why = "NONE.ATR: a 184336-byte image whose sector chains fit neither placement of double density "
                          "(256-byte boot sectors, or 128-byte ones and 384 bytes of padding at the end): its files "
                          "cannot be read right\n";
  for (const char* command : {"list", "extract"}) {
    ToolRun r = RunTool({command, "NONE.ATR"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "orbisdisk-image: " + why);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(HostFileExists("F0.BIN"));
  ToolRun c = RunTool({"check", "NONE.ATR"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out.rfind("problem: the sector chains fit neither placement", 0), 0u) << c.out;
  EXPECT_EQ(RunTool({"delete", "NONE.ATR", "F0.BIN"}).err, "orbisdisk-image: " + why);
}

// What another tool expects of an image of the common layouts, checked byte by byte: the header,
// every chain (10-bit links with the entry's file number, counts within the data area, the
// entry's sector count), no sector used twice or outside the data sectors, the VTOC bits of the
// used sectors clear and its free counts those of its bitmap; for DOS 2.5 also the second VTOC
// (its copy of the bitmap of sectors 48 to 719, its own of 720 to 1,023 and their free count) and
// the flags 0x03 of a file that reaches above 719.
void ExpectSoundForOtherTools(const std::vector<uint8_t>& image, const atr::Shape& shape, bool dos25) {
  ASSERT_EQ(image.size(), static_cast<size_t>(shape.fileSize));
  EXPECT_EQ(image[0] | image[1] << 8, 0x0296);
  EXPECT_EQ(static_cast<int32_t>((image[2] | image[3] << 8 | image[6] << 16) * 16), shape.fileSize - 16);
  EXPECT_EQ(image[4] | image[5] << 8, shape.sectorSize);
  auto data = [&](uint32_t s) {
    return (s >= 4 && s <= 359) || (s >= 369 && s <= (dos25 ? 719u : 720u)) || (dos25 && s >= 721 && s <= 1023);
  };
  const uint8_t* vtoc = image.data() + atr::SectorAt(shape, 360);
  const uint8_t* second = dos25 ? image.data() + atr::SectorAt(shape, 1024) : nullptr;
  auto free = [&](uint32_t s) {
    if (dos25 && s >= 720) return (second[s / 8 - 6] & (0x80 >> (s % 8))) != 0;
    return (vtoc[10 + s / 8] & (0x80 >> (s % 8))) != 0;
  };
  EXPECT_EQ(vtoc[0], 2);
  EXPECT_EQ(vtoc[1] | vtoc[2] << 8, dos25 ? 1010 : 708);
  std::vector<bool> used(static_cast<size_t>(shape.sectors) + 1);
  for (int i = 0; i < 64; ++i) {
    const uint8_t* e = image.data() + atr::SectorAt(shape, 361 + static_cast<uint32_t>(i) / 8) + (i % 8) * 16;
    if (e[0] == 0 || (e[0] & 0x80)) continue;  // never used, deleted
    SCOPED_TRACE("entry " + std::to_string(i));
    uint32_t count = 0, highest = 0;
    for (uint32_t n = static_cast<uint32_t>(e[3] | e[4] << 8); n != 0; ++count) {
      ASSERT_TRUE(data(n)) << "sector " << n;
      ASSERT_FALSE(used[n]) << "sector " << n << " used twice";
      used[n] = true;
      highest = std::max(highest, n);
      const uint8_t* tail = image.data() + atr::SectorAt(shape, n) + shape.sectorSize - 3;
      EXPECT_EQ(tail[0] >> 2, i);
      EXPECT_LE(tail[2], shape.sectorSize - 3);
      EXPECT_FALSE(free(n)) << "sector " << n << " in use but marked free";
      n = static_cast<uint32_t>((tail[0] & 3) << 8 | tail[1]);
    }
    EXPECT_EQ(count, static_cast<uint32_t>(e[1] | e[2] << 8));
    EXPECT_EQ(e[0], dos25 && highest > 719 ? 0x03 : 0x42);
  }
  uint32_t low = 0, high = 0;
  for (uint32_t s = 0; s <= (dos25 ? 1023u : static_cast<uint32_t>(shape.sectors)); ++s) {  // the bitmaps' reach
    if (!free(s)) continue;
    EXPECT_TRUE(data(s)) << "sector " << s << " marked free";
    EXPECT_FALSE(used[s]);
    (dos25 && s >= 720 ? high : low) += 1;
  }
  EXPECT_EQ(vtoc[3] | vtoc[4] << 8, low);
  if (dos25) {
    EXPECT_EQ(std::vector<uint8_t>(second, second + 84), std::vector<uint8_t>(vtoc + 16, vtoc + 100));
    EXPECT_EQ(second[122] | second[123] << 8, high);
  }
}

TEST(ForeignLayouts, TheCommonLayoutsAreWrittenAsOtherToolsReadThem) {
  struct Case {
    const char* density;
    const atr::Shape* shape;
    bool dos25;
    std::vector<size_t> sizes;  // across the system area, to the end, and (DOS 2.5) over 719 to 721
    std::string words;
  };
  const std::vector<Case> cases = {
      {"double", &atr::kCommonDouble, false, {253 * 350, 0, 253 * 10 + 7, 253 * 340}, "double density (128-byte boot sectors)"},
      {"enhanced", &atr::kDriveEnhanced, true, {125 * 700, 1, 125 * 6, 125 * 300}, "enhanced density (1040 sectors)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density);
    ScratchDir dir;
    std::vector<std::string> args = {"create", "--common-layouts", "-d", c.density, "C.ATR"};
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      std::string name = "F" + std::to_string(i) + ".BIN";
      WriteHostFile(name, PatternBytes(c.sizes[i], static_cast<unsigned>(i)));
      args.push_back(name);
    }
    ToolRun r = RunTool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("created C.ATR: " + c.words + ", 4 files, ", 0), 0u) << r.out;
    ExpectSoundForOtherTools(ReadHostFile("C.ATR"), *c.shape, c.dos25);
    std::vector<atr::Listed> listed = atr::ListTree(ReadHostFile("C.ATR"), *c.shape);
    ASSERT_EQ(listed.size(), c.sizes.size());
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(listed[i].path, "F" + std::to_string(i) + ".BIN");
      EXPECT_EQ(listed[i].data, PatternBytes(c.sizes[i], static_cast<unsigned>(i)));
    }
    EXPECT_EQ(RunTool({"check", "C.ATR"}).out, "C.ATR: " + c.words + ", clean\n");
    // add and delete keep the layout, as DOS would leave it (in DOS 2.5 a file below and above 719).
    WriteHostFile("MORE.BIN", PatternBytes(c.dos25 ? 125 * 9 : 253 * 10, 9));
    ASSERT_EQ(RunTool({"delete", "C.ATR", "F2.BIN"}).status, 0);
    ToolRun a = RunTool({"add", "C.ATR", "MORE.BIN"});
    ASSERT_EQ(a.status, 0) << a.err;
    ExpectSoundForOtherTools(ReadHostFile("C.ATR"), *c.shape, c.dos25);
    listed = atr::ListTree(ReadHostFile("C.ATR"), *c.shape);
    ASSERT_EQ(listed.size(), c.sizes.size());
    EXPECT_EQ(listed.back().path, "MORE.BIN");
    EXPECT_EQ(listed.back().data, PatternBytes(c.dos25 ? 125 * 9 : 253 * 10, 9));
    EXPECT_EQ(RunTool({"check", "C.ATR"}).out, "C.ATR: " + c.words + ", clean\n");
  }
}

TEST(ForeignLayouts, TheCommonEnhancedLayoutHolds1010Sectors) {
  ScratchDir dir;
  WriteHostFile("FULL.BIN", PatternBytes(125 * 1010));
  WriteHostFile("OVER.BIN", PatternBytes(125 * 1010 + 1));
  ToolRun full = RunTool({"create", "--common-layouts", "-d", "enhanced", "F.ATR", "FULL.BIN"});
  ASSERT_EQ(full.status, 0) << full.err;
  ExpectSoundForOtherTools(ReadHostFile("F.ATR"), atr::kDriveEnhanced, true);
  EXPECT_EQ(atr::ListTree(ReadHostFile("F.ATR"), atr::kDriveEnhanced).at(0).data, PatternBytes(125 * 1010));
  ToolRun over = RunTool({"create", "--common-layouts", "-d", "enhanced", "O.ATR", "OVER.BIN"});
  EXPECT_EQ(over.status, 1);
  EXPECT_NE(over.err.find("holds 1010"), std::string::npos) << over.err;
}

}  // namespace
}  // namespace orbis
