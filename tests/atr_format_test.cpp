// The layout constants and record codecs of the three densities.
#include "image/atr_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace orbis {
namespace {

// Checks the density layouts and record codecs as plain calculations, with no files involved. The
// tests take a DensityLayout from LayoutOf and compare sector positions, link bytes, bitmap bits
// and directory records mainly with literal numbers, so that a wrong constant cannot cancel itself
// out. Places in the image are counted in 16-byte records, hence the factor 16 wherever a record
// number is compared with a byte offset.
struct PlacementCase {
  Density density;
  int32_t fileSize;
  uint64_t sector4Byte, vtocByte, firstDirectoryBlockByte, sector369Byte;
  uint8_t header[7];
};

// Sector n of single density begins at 16 + (n - 1) * 128, so sector 4 is at 400 and sector 360 at
// 45968. Double-density data sectors use 256 in place of 128, giving 784 for sector 4, but the
// system sectors sit 128 bytes off that grid: the VTOC is at 16 + 3 * 128 + 356 * 256 = 91536.
const PlacementCase kPlacements[] = {
    {kSingleDensity, 92176, 400, 45968, 46096, 47120, {0x96, 0x02, 0x80, 0x16, 0x80, 0x00, 0x00}},
    {kEnhancedDensity, 143376, 400, 45840, 46096, 47120, {0x96, 0x02, 0x00, 0x23, 0x80, 0x00, 0x00}},
    {kDoubleDensity, 184336, 784, 91536, 91792, 94224, {0x96, 0x02, 0x00, 0x2D, 0x00, 0x01, 0x00}},
};

TEST(AtrFormat, PlacementAndHeaderPerDensity) {
  for (const PlacementCase& c : kPlacements) {
    SCOPED_TRACE(static_cast<int>(c.density));
    const DensityLayout& l = LayoutOf(c.density);
    EXPECT_EQ(l.fileSize, c.fileSize);
    EXPECT_EQ(ByteOfSector(l, 4), c.sector4Byte);
    EXPECT_EQ(RecordOfSector(l, 4) * 16ull, c.sector4Byte);
    EXPECT_EQ(l.vtocRecord * 16ull, c.vtocByte);
    EXPECT_EQ(DirectoryBlockRecord(l, 0) * 16ull, c.firstDirectoryBlockByte);
    EXPECT_EQ(RecordOfSector(l, 369) * 16ull, c.sector369Byte);
    // The reader starts r records before directory block 0 in double density (the zero half).
    EXPECT_EQ(l.firstDirectoryRecord + (l.density == kDoubleDensity ? 8u : 0u), DirectoryBlockRecord(l, 0));
    AtrHeader h = MakeAtrHeader(l);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(h.bytes[i], c.header[i]) << "header byte " << i;
    for (int i = 7; i < 16; ++i) EXPECT_EQ(h.bytes[i], 0) << "header byte " << i;
  }
}

TEST(AtrFormat, DoubleDensityDirectoryBlocksTakeFirstHalvesOfSystemSectors) {
  const DensityLayout& l = LayoutOf(kDoubleDensity);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(DirectoryBlockRecord(l, k) * 16u, 91792u + 256u * k);
  // Entry 7 is the last of block 0, at 91792 + 7 * 16. Entry 8 opens block 1 and so jumps over the
  // 128 bytes between two blocks; in single density the entries run on without a gap.
  EXPECT_EQ(DirectoryEntryRecord(l, 7) * 16u, 91904u);
  EXPECT_EQ(DirectoryEntryRecord(l, 8) * 16u, 92048u);
  EXPECT_EQ(DoubleSystemSectorByte(360), 91536u);
  const DensityLayout& s = LayoutOf(kSingleDensity);
  EXPECT_EQ(DirectoryEntryRecord(s, 8), 2889u);
  EXPECT_EQ(DirectoryEntryRecord(s, 63), 2881u + 63u);
}

TEST(AtrFormat, DataSectorsSkipTheSystemArea) {
  // `last` is the last data sector before the system area. Single density has 4 to 359 and 369 to
  // 720, which is 356 + 352 = 708 sectors.
  struct Case { Density d; uint16_t last; uint32_t capacity; uint32_t lastOfFull; };
  for (Case c : {Case{kSingleDensity, 359, 708, 720}, Case{kEnhancedDensity, 358, 1011, 1024},
                 Case{kDoubleDensity, 357, 706, 720}}) {
    const DensityLayout& l = LayoutOf(c.d);
    EXPECT_EQ(NextDataSector(l, c.last), 369);
    EXPECT_EQ(NextDataSector(l, c.last - 1), c.last);
    EXPECT_EQ(NextDataSector(l, 369), 370);
    // Data sectors are counted from 1. The zeroth is 3, the sector before the first data sector,
    // which lets "after the last used one" work for an empty disk too.
    EXPECT_EQ(NthDataSector(l, 0), 3u);
    EXPECT_EQ(NthDataSector(l, c.last - 3), c.last);
    EXPECT_EQ(NthDataSector(l, c.last - 2), 369u);
    EXPECT_EQ(NthDataSector(l, c.capacity), c.lastOfFull);
    EXPECT_EQ(l.capacity, static_cast<int32_t>(c.capacity));
    // Walking the writer's sequence gives the same sector as NthDataSector and never a system one.
    uint16_t s = 4;
    for (uint32_t i = 1; i <= c.capacity; ++i) {
      ASSERT_EQ(s, NthDataSector(l, i));
      ASSERT_FALSE(IsSystemSector(l, s));
      s = NextDataSector(l, s);
    }
  }
  // A 10-bit link reaches sector 1023 at most, so sector 1024 counts in the capacity but cannot be
  // linked to.
  EXPECT_EQ(LayoutOf(kEnhancedDensity).linkableCapacity, 1010);
  EXPECT_EQ(NthDataSector(LayoutOf(kEnhancedDensity), 1010), 1023u);
}

TEST(AtrFormat, LinksPackTenBitsAndFileNumber) {
  for (Density d : {kSingleDensity, kDoubleDensity}) {
    const DensityLayout& l = LayoutOf(d);
    std::vector<uint8_t> sector(l.sectorSize, 0);
    // The largest values fill the first byte without overlap: 63 * 4 + 1023 / 256 = 255. The count
    // is stored as given, even 253 in a 128-byte sector.
    for (SectorLink in : {SectorLink{0, 5, 125}, SectorLink{63, 1023, 0}, SectorLink{17, 369, 253}, SectorLink{1, 0, 47}}) {
      PackLink(l, sector.data(), in);
      size_t at = l.sectorSize - 3;
      EXPECT_EQ(sector[at], in.fileNumber * 4 + in.next / 256);
      EXPECT_EQ(sector[at + 1], in.next % 256);
      EXPECT_EQ(sector[at + 2], in.count);
      // What the chains read back, for the flags of a file written by DOS 2 or later.
      SectorLink out = ReadLink(sector.data(), l.sectorSize, 0x42);
      EXPECT_EQ(out.next, in.next);
      EXPECT_EQ(out.count, in.count);
      EXPECT_EQ(out.fileNumber, in.fileNumber);
    }
  }
}

// A file flagged for 16-bit links keeps the next sector in the first two link bytes, high byte
// first, and no file number; the same bytes read as a 10-bit link are another sector.
TEST(AtrFormat, LongLinksReadSixteenBits) {
  struct Case {
    uint8_t tail[3];
    uint8_t flags;
    SectorLink expected;
  };
  // The bytes 04 01 read as one 16-bit number give 0x0401. As a 10-bit link they give file 4 / 4 =
  // 1 and sector 1. File number 0xFF stands for none.
  const Case cases[] = {
      {{0x04, 0x01, 77}, 0x42 | kLongLinkFlag, {0xFF, 0x0401, 77}},
      {{0xFF, 0xFE, 0}, 0x42 | kLongLinkFlag, {0xFF, 0xFFFE, 0}},
      {{0x04, 0x01, 77}, 0x42, {1, 0x0001, 77}},
      {{0xFF, 0xFE, 0}, 0x42, {63, 0x03FE, 0}},
  };
  for (const Case& c : cases) {
    for (int32_t size : {128, 256}) {
      // The filler differs from the tail bytes, so a link read from the wrong place shows up.
      std::vector<uint8_t> sector(static_cast<size_t>(size), 0xAA);
      std::copy(std::begin(c.tail), std::end(c.tail), sector.end() - 3);
      const SectorLink link = ReadLink(sector.data(), size, c.flags);
      EXPECT_EQ(link.fileNumber, c.expected.fileNumber) << size << " flags " << int{c.flags};
      EXPECT_EQ(link.next, c.expected.next) << size << " flags " << int{c.flags};
      EXPECT_EQ(link.count, c.expected.count) << size << " flags " << int{c.flags};
    }
  }
}

// The bitmap starts at byte 10 with the highest bit first: sector s is in byte 10 + s / 8 under
// mask 0x80 >> (s % 8).
TEST(AtrFormat, BitmapBitOfSector) {
  EXPECT_EQ(BitmapByte(0), 10);
  EXPECT_EQ(BitmapMask(0), 0x80);
  EXPECT_EQ(BitmapByte(6), 10);
  EXPECT_EQ(BitmapMask(6), 0x02);
  EXPECT_EQ(BitmapByte(720), 100);
  EXPECT_EQ(BitmapMask(720), 0x80);
  EXPECT_EQ(BitmapByte(1024), 138);
}

int FreeBits(const Vtoc& v, uint32_t upTo) {
  int n = 0;
  for (uint32_t s = 0; s <= upTo; ++s) n += VtocSectorFree(v.bytes, s) ? 1 : 0;
  return n;
}

TEST(AtrFormat, VtocFreeBitsMatchTheFreeCount) {
  struct Case { Density d; uint32_t used; };
  // The counts 356, 355 and 354 use up exactly the sectors in front of the system area, so the
  // next free one must be 369.
  for (Case c : {Case{kSingleDensity, 0}, Case{kSingleDensity, 2}, Case{kSingleDensity, 356}, Case{kSingleDensity, 708},
                 Case{kEnhancedDensity, 0}, Case{kEnhancedDensity, 355}, Case{kEnhancedDensity, 1010},
                 Case{kDoubleDensity, 1}, Case{kDoubleDensity, 354}, Case{kDoubleDensity, 706}}) {
    SCOPED_TRACE(std::to_string(c.d) + "/" + std::to_string(c.used));
    const DensityLayout& l = LayoutOf(c.d);
    Vtoc v = MakeVtoc(l, c.used);
    EXPECT_EQ(v.bytes[0], l.vtocCode);
    EXPECT_EQ(VtocTotal(v.bytes), l.capacity);
    EXPECT_EQ(VtocFree(v.bytes), l.capacity - c.used);
    EXPECT_EQ(FreeBits(v, 1119), static_cast<int>(l.capacity - c.used));
    for (uint32_t s = 0; s <= 1119; ++s) {
      // A set bit means free. With 356 used in single density, only 369 to 720 stay free; the bits
      // past the last data sector must be clear.
      bool expectFree = s > NthDataSector(l, c.used) && s <= l.lastDataSector && !IsSystemSector(l, s);
      ASSERT_EQ(VtocSectorFree(v.bytes, s), expectFree) << "sector " << s;
    }
    for (int i = 5; i < 10; ++i) EXPECT_EQ(v.bytes[i], 0);
  }
}

TEST(AtrFormat, DirectoryEntryCodecAndFlags) {
  // The two bytes of each number differ, so a swapped byte order would be noticed; the low byte
  // comes first.
  DirectoryEntry e{0x42, 0x0102, 0x0304, {'G', 'A', 'M', 'E', ' ', ' ', ' ', ' ', 'C', 'O', 'M'}};
  uint8_t rec[16];
  EncodeEntry(e, rec);
  const uint8_t expect[16] = {0x42, 0x02, 0x01, 0x04, 0x03, 'G', 'A', 'M', 'E', ' ', ' ', ' ', ' ', 'C', 'O', 'M'};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rec[i], expect[i]) << i;
  DirectoryEntry back = DecodeEntry(rec);
  EXPECT_EQ(back.sectorCount, 0x0102);
  EXPECT_EQ(back.startSector, 0x0304);
  for (int f = 0; f < 256; ++f)
    EXPECT_EQ(IsFileFlags(static_cast<uint8_t>(f)), f == 0x42 || f == 0x46 || f == 0x62 || f == 0x66) << f;
}

TEST(AtrFormat, DensityAndSectorsFromSizes) {
  EXPECT_EQ(DensityForSize(92176), kSingleDensity);
  EXPECT_EQ(DensityForSize(143376), kEnhancedDensity);
  EXPECT_EQ(DensityForSize(184336), kDoubleDensity);
  // This is the double size without its 16-byte header; only exact file sizes count as images.
  EXPECT_FALSE(IsImageSize(184320));
  EXPECT_FALSE(IsImageSize(143360 + 16 + 1));
  struct Case { int64_t size; uint32_t s128, s256; };
  // A sector holds 125 or 253 bytes of data, the other three being the link. Size 0 gives no
  // sectors here, whereas the directory scan counts one for an empty file.
  for (Case c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{125, 1, 1}, Case{126, 2, 1}, Case{253, 3, 1}, Case{254, 3, 2},
                 Case{184336, 1475, 729}}) {
    EXPECT_EQ(SectorsForSize(LayoutOf(kSingleDensity), c.size), c.s128) << c.size;
    EXPECT_EQ(SectorsForSize(LayoutOf(kDoubleDensity), c.size), c.s256) << c.size;
  }
}

}  // namespace
}  // namespace orbis
