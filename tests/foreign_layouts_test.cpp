// The layouts other tools write, built here from their facts: double density whose boot sectors
// hold 128 bytes (183,952 bytes) with DOS 2 or MyDOS, and the 1,040 sectors of enhanced density
// with DOS 2.5 (a second VTOC in sector 1,024, files above sector 719 flagged 0x03) or MyDOS (a
// VTOC in sectors 360 and 359, files with 16-bit links). list, extract and check read them; the
// catalogue reader lists the same entries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "image/atr_format.h"
#include "image/catalogue_reader.h"
#include "image_test_support.h"
#include "platform/heap.h"
#include "tool_run.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
using namespace imagetest;
using testing::RunTool;
using testing::ToolRun;

// Decides which sectors count as data and what form the VTOC takes; the links within a file follow
// its flags instead.
enum class System { kDos2, kMyDos, kDos25 };

// Builds an image in memory: construct it, call File for each file, then Finish, which derives the
// bitmap and free counts from the sectors File marked as used. Sector lists are taken as given, so
// a test must keep them within the disk and apart from each other.
class Builder {
 public:
  Builder(int32_t fileSize, int sectorSize, int sectors, System system)
      : bytes_(static_cast<size_t>(fileSize)), sectorSize_(sectorSize), sectors_(sectors), system_(system) {
    bytes_[0] = 0x96;
    bytes_[1] = 0x02;
    // The ATR header gives the size in 16-byte paragraphs without the header itself, split over
    // bytes 2, 3 and 6. For 183,952 bytes that is 11,496, or 0x2CE8: 0xE8, 0x2C and 0.
    uint32_t paragraphs = static_cast<uint32_t>(fileSize - 16) / 16;
    bytes_[2] = static_cast<uint8_t>(paragraphs);
    bytes_[3] = static_cast<uint8_t>(paragraphs >> 8);
    bytes_[6] = static_cast<uint8_t>(paragraphs >> 16);
    bytes_[4] = static_cast<uint8_t>(sectorSize);
    bytes_[5] = static_cast<uint8_t>(sectorSize >> 8);
    // One element more than there are sectors, because sectors are numbered from 1.
    used_.assign(static_cast<size_t>(sectors) + 1, false);
  }

  // The first three sectors take 128 bytes whatever the sector size, so sector 4 is at offset 400
  // in each layout, while sector 5 is at 528 or at 656 with 256-byte sectors. The number must be
  // at least 1.
  uint8_t* Sector(uint32_t n) {
    size_t at = n <= 3 ? 16 + (n - 1) * 128 : 16 + 3 * 128 + (n - 4) * static_cast<size_t>(sectorSize_);
    return bytes_.data() + at;
  }

  // A file in the sectors given, in that order, under directory entry `index`.
  void File(int index, const std::string& name11, uint8_t flags, const std::vector<uint16_t>& sectors,
            const std::vector<uint8_t>& data) {
    // The last three bytes of each sector hold the link and the byte count, which leaves 125 or
    // 253 for data.
    const int room = sectorSize_ - 3;
    size_t at = 0;
    for (size_t k = 0; k < sectors.size(); ++k) {
      uint8_t* s = Sector(sectors[k]);
      // An empty file still gets its sector, with a count of 0; the copy is then skipped. Data
      // beyond the room of the given sectors would be dropped, so the list must be long enough.
      size_t n = std::min(data.size() - at, static_cast<size_t>(room));
      if (n > 0) std::memcpy(s, data.data() + at, n);
      at += n;
      uint16_t next = k + 1 < sectors.size() ? sectors[k + 1] : 0;
      uint8_t* tail = s + sectorSize_ - 3;
      // A long link uses the whole first byte for the high part of the next sector. A short one
      // shares it with the entry number and keeps only ten bits: entry 1 followed by sector 1022
      // (0x3FE) gives 0x07, 0xFE. A next sector of 0 ends the chain.
      if (flags & kLongLinkFlag) {
        tail[0] = static_cast<uint8_t>(next >> 8);
      } else {
        tail[0] = static_cast<uint8_t>(index << 2 | (next >> 8 & 3));
      }
      tail[1] = static_cast<uint8_t>(next);
      tail[2] = static_cast<uint8_t>(n);
      used_[sectors[k]] = true;
    }
    // Each directory sector takes eight entries of 16 bytes, also when it is 256 bytes long; entry
    // 9 would be at offset 16 of sector 362.
    uint8_t* e = Sector(361 + static_cast<uint32_t>(index) / 8) + (index % 8) * 16;
    e[0] = flags;
    e[1] = static_cast<uint8_t>(sectors.size());
    e[2] = static_cast<uint8_t>(sectors.size() >> 8);
    // Reads the first element, so even an empty file must be given a sector.
    e[3] = static_cast<uint8_t>(sectors[0]);
    e[4] = static_cast<uint8_t>(sectors[0] >> 8);
    std::memcpy(e + 5, name11.data(), 11);
  }

  // The ranges leave out the boot sectors, the VTOC and the directory, and their lengths are the
  // totals the tests expect: 356 + 351 = 707 for DOS 2, 303 more for DOS 2.5, 708 for MyDOS on 720
  // sectors, and 355 + 672 = 1027 on 1040, where sector 359 belongs to the VTOC too.
  bool IsData(uint32_t s) const {
    switch (system_) {
      case System::kDos2: return (s >= 4 && s <= 359) || (s >= 369 && s <= 719);
      case System::kDos25: return (s >= 4 && s <= 359) || (s >= 369 && s <= 719) || (s >= 721 && s <= 1023);
      case System::kMyDos:
        return sectors_ == 1040 ? (s >= 4 && s <= 358) || (s >= 369 && s <= 1040) : (s >= 4 && s <= 359) || (s >= 369 && s <= 720);
    }
    return false;
  }

  // The VTOC (and DOS 2.5's second one) for the files written.
  std::vector<uint8_t> Finish() {
    // Twice 128 bytes, because the bit of sector 1040 falls in byte 10 + 130 = 140.
    uint8_t vtoc[256] = {};
    uint32_t total = 0, freeLow = 0, freeHigh = 0;
    for (uint32_t s = 1; s <= static_cast<uint32_t>(sectors_); ++s) {
      if (!IsData(s)) continue;
      ++total;
      if (used_[s]) continue;
      (s > 719 && system_ == System::kDos25 ? freeHigh : freeLow) += 1;
      // A set bit means free, the highest bit standing for the lowest sector: sector 4 is 0x08 in
      // byte 10. With DOS 2.5, sectors above 719 go only into the second VTOC.
      if (system_ != System::kDos25 || s <= 719) vtoc[10 + s / 8] |= static_cast<uint8_t>(0x80 >> (s % 8));
    }
    vtoc[0] = sectors_ == 1040 && system_ == System::kMyDos ? 3 : 2;
    vtoc[1] = static_cast<uint8_t>(total);
    vtoc[2] = static_cast<uint8_t>(total >> 8);
    vtoc[3] = static_cast<uint8_t>(freeLow);
    vtoc[4] = static_cast<uint8_t>(freeLow >> 8);
    std::memcpy(Sector(360), vtoc, 128);
    // The second half of the bitmap goes into the sector before the first half, not after it.
    if (vtoc[0] == 3) std::memcpy(Sector(359), vtoc + 128, 128);
    if (system_ == System::kDos25) {
      uint8_t* second = Sector(1024);
      // Byte 16 of the VTOC begins with sector 48, and 84 bytes reach up to sector 719. The bits
      // for 720 onwards follow directly: 720 / 8 - 6 is 84, and sector 1023 ends in byte 121, just
      // before the free count.
      std::memcpy(second, vtoc + 16, 84);
      for (uint32_t s = 720; s <= 1023; ++s)
        if (IsData(s) && !used_[s]) second[s / 8 - 6] |= static_cast<uint8_t>(0x80 >> (s % 8));
      second[122] = static_cast<uint8_t>(freeHigh);
      second[123] = static_cast<uint8_t>(freeHigh >> 8);
    }
    // Returns a copy and gives the same bytes when called again, so a test can take another image
    // from one builder.
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  int sectorSize_, sectors_;
  System system_;
  std::vector<bool> used_;
};

// Both ends are included. The wider counter lets the loop end even when the last sector is 65535.
std::vector<uint16_t> Sectors(uint16_t first, uint16_t last) {
  std::vector<uint16_t> v;
  for (uint32_t s = first; s <= last; ++s) v.push_back(static_cast<uint16_t>(s));
  return v;
}
std::vector<uint16_t> Join(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Layout {
  const char* what;
  int32_t size;
  int sectorSize, sectors;
  System system;
  std::string density;   // as list shows it
  std::string checked;   // check's last line
  uint32_t total;
};

// Needs at least one file, since the first one is used for the refused delete. The names must be
// in the host's form with a dot, as they serve as paths under the output directory.
void ExpectRead(const Layout& l, Builder& b, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  ScratchDir dir;
  WriteHostFile("X.ATR", b.Finish());
  ToolRun list = RunTool({"list", "X.ATR"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "density: " + l.density);
  EXPECT_NE(list.out.find("total sectors: " + std::to_string(l.total) + "\n"), std::string::npos) << list.out;
  ToolRun check = RunTool({"check", "X.ATR"});
  EXPECT_EQ(check.status, 0) << check.out;
  // The search starts before the final newline, so it finds the one that precedes the last line.
  // With a single line it finds none, and npos + 1 wraps to 0, the start of the text.
  EXPECT_EQ(check.out.substr(check.out.rfind('\n', check.out.size() - 2) + 1), "X.ATR: " + l.checked + "\n") << check.out;
  fs::create_directory("out");
  ToolRun x = RunTool({"extract", "X.ATR", "-C", "out"});
  // Extracting with -C leaves the process in the output directory; this goes back so that the
  // paths below resolve again.
  fs::current_path("..");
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
  // add and delete write only the layouts this program writes.
  ToolRun del = RunTool({"delete", "X.ATR", files[0].first});
  EXPECT_EQ(del.status, 1);
  EXPECT_NE(del.err.find("is another tool's layout"), std::string::npos) << del.err;
}

TEST(ForeignLayouts, DoubleDensityWith128ByteBootSectors) {
  for (System system : {System::kDos2, System::kMyDos}) {
    bool dos2 = system == System::kDos2;
    SCOPED_TRACE(dos2 ? "DOS 2" : "MyDOS");
    Layout l{"", kShortBootDoubleImageSize, 256, 720, system, "double (128-byte boot sectors)",
             std::string("double density (128-byte boot sectors), clean") + (dos2 ? ", 1 note" : ""), dos2 ? 707u : 708u};
    Builder b(l.size, 256, 720, system);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"F1.BIN", PatternBytes(600)},
        {"ACROSS.DAT", PatternBytes(253 * 3 + 10, 1)},  // 358, 359, then 369 and 370
        {"EMPTY", {}},
        {"LAST.BIN", PatternBytes(253 * 2, 2)},
    };
    b.File(0, "F1      BIN", 0x42, Sectors(4, 6), files[0].second);
    // Sectors 360 to 368 hold the VTOC and the directory, so the chain has to jump from 359 to
    // 369.
    b.File(1, "ACROSS  DAT", 0x42, Join(Sectors(358, 359), Sectors(369, 370)), files[1].second);
    b.File(2, "EMPTY      ", 0x42, {7}, files[2].second);
    // The last two data sectors of each system: 720 counts as data for MyDOS but not for DOS 2.
    b.File(3, "LAST    BIN", 0x62, dos2 ? Sectors(718, 719) : Sectors(719, 720), files[3].second);  // locked
    ExpectRead(l, b, files);
  }
}

TEST(ForeignLayouts, EnhancedDensityOf1040SectorsWithDos25) {
  Layout l{"", kDriveEnhancedImageSize, 128, 1040, System::kDos25, "enhanced (1040 sectors)",
           "enhanced density (1040 sectors), clean", 1010};
  Builder b(l.size, 128, 1040, System::kDos25);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"LOW.BIN", PatternBytes(300)},
      {"HIGH.DAT", PatternBytes(125 * 5 + 1, 4)},  // over 719, past 720, up to 1,023
      {"LOCKED.BIN", PatternBytes(125, 5)},
  };
  b.File(0, "LOW     BIN", 0x42, Sectors(4, 6), files[0].second);
  // 626 bytes need six sectors, the last holding one byte. The list crosses the gap at 720 and
  // ends at 1023, the highest number a ten-bit link can hold.
  b.File(1, "HIGH    DAT", 0x03, {718, 719, 721, 900, 1022, 1023}, files[1].second);
  b.File(2, "LOCKED  BIN", 0x23, {950}, files[2].second);
  ExpectRead(l, b, files);
  // A new directory, as the one ExpectRead worked in ended with that call.
  ScratchDir dir;
  WriteHostFile("X.ATR", b.Finish());
  ToolRun json = RunTool({"list", "--json", "X.ATR"});
  EXPECT_NE(json.out.find("\"freeSectors\": " + std::to_string(1010 - 3 - 6 - 1)), std::string::npos) << json.out;
  // The second VTOC's copy of the bitmap must agree with the first.
  std::vector<uint8_t> bad = b.Finish();
  // Byte 5 of sector 1024 covers sectors 88 to 95, so this flips the bit of sector 95 in the copy
  // alone and leaves the first VTOC as it was.
  bad[16 + 1023 * 128 + 5] ^= 0x01;
  WriteHostFile("BAD.ATR", bad);
  ToolRun c = RunTool({"check", "BAD.ATR"});
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.out.find("problem: the second VTOC's copy of the bitmap of sectors 48 to 719 differs from the VTOC"),
            std::string::npos) << c.out;
}

TEST(ForeignLayouts, EnhancedDensityOf1040SectorsWithMyDos) {
  Layout l{"", kDriveEnhancedImageSize, 128, 1040, System::kMyDos, "enhanced (1040 sectors)",
           "enhanced density (1040 sectors), clean", 1027};
  Builder b(l.size, 128, 1040, System::kMyDos);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"A.BIN", PatternBytes(400)},
      {"TOP.DAT", PatternBytes(125 * 9, 6)},  // through sector 1,024 to 1,040: 16-bit links
  };
  b.File(0, "A       BIN", 0x46, Sectors(4, 7), files[0].second);
  // Nine full sectors. The link from 1023 to 1024 is the first that does not fit in ten bits, and
  // 1024 is ordinary data here, not a VTOC.
  b.File(1, "TOP     DAT", 0x46, Join(Sectors(1020, 1025), Sectors(1038, 1040)), files[1].second);
  ExpectRead(l, b, files);
}

}  // namespace
}  // namespace orbis
