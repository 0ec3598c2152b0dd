// The per-density constants and the record codecs of the ATR / MyDOS layout.
#include "image/atr_format.h"

#include <algorithm>
#include <cstring>

namespace orbis {
namespace {

// The rows stand in the order single, enhanced, double, and LayoutOf picks them by position. In
// the first row 720 sectors of 128 bytes make 92,160 bytes, and 720 - 3 boot sectors - 9 system
// sectors leave 708 data sectors.
constexpr DensityLayout kLayouts[3] = {
    {kSingleDensity, 128, 8, 720, 92160, kSingleImageSize, 125, 359, 360, 708, 720, 708, 2, 128, 2873, 2881, 64,
     9, 72, 24, 5760, ImageLayout::kSingle, 0, 0},
    {kEnhancedDensity, 128, 8, 1120, 143360, kEnhancedImageSize, 125, 358, 359, 1011, 1024, 1010, 3, 256, 2865,
     2881, 64, 10, 80, 24, 8960, ImageLayout::kEnhanced, 0, 0},
    {kDoubleDensity, 256, 16, 720, 184320, kDoubleImageSize, 253, 357, 358, 706, 720, 706, 2, 128, 5721, 5729, 128,
     11, 176, 48, 11520, ImageLayout::kDouble, 0, 0},
};

// What other tools write and read as their own: sectors 1 to 3 of 128 bytes in double density,
// the VTOC and directory in 360 to 368 (record 5,721 on: where this program's double density has
// them too); DOS 2.5's enhanced density of 1,040 sectors with its second VTOC.
constexpr DensityLayout kCommonLayouts[2] = {
    {kEnhancedDensity, 128, 8, 1040, 133120, kDriveEnhancedImageSize, 125, 359, 360, 1010, 1023, 1010, 2, 128, 2873,
     2881, 64, 9, 72, 24, 8320, ImageLayout::kDriveEnhanced, 720, kSecondVtocSector},
    {kDoubleDensity, 256, 16, 720, 183936, kShortBootDoubleImageSize, 253, 359, 360, 708, 720, 708, 2, 128, 5721, 5729,
     128, 9, 144, 24, 11496, ImageLayout::kShortBootDouble, 0, 0},
};

// The fields of a layout that follow from the others, checked once for every layout: the sizes
// from the sectors (three boot sectors of 16-byte records, the rest of the sector size), the
// records of a sector, the system area from its first sector to 368, the data sectors from 4 to
// the last one less the system area and the gap, and those a 10-bit link reaches.
constexpr bool DerivedFieldsAgree(const DensityLayout& l) {
  // The boot area is 24 x 16 = 384 bytes for three sectors of 128, or 48 x 16 = 768 for three of
  // 256. The record numbers of the VTOC and directory are not part of this check, so a changed
  // layout needs them worked out by hand.
  const int32_t bootBytes = l.bootRecords * kRecordSize;
  // Enhanced density ends at sector 1,024, one past the largest 10-bit link, so 1,010 of its 1,011
  // data sectors can be reached by a chain.
  const int32_t beyondLinks = l.lastDataSector > kLinkLimit ? l.lastDataSector - kLinkLimit : 0;
  return l.recordsPerSector * kRecordSize == l.sectorSize && l.dataBytes == l.sectorSize - kLinkBytes &&
         (bootBytes == 3 * 128 || bootBytes == 3 * l.sectorSize) &&
         l.bytesAfterHeader == bootBytes + (l.sectors - 3) * l.sectorSize &&
         l.fileSize == kHeaderSize + l.bytesAfterHeader && l.headerParagraphs * 16 == l.bytesAfterHeader &&
         l.systemFirst == l.lastBeforeSystem + 1 && l.systemStep == kAfterSystemArea - l.systemFirst &&
         l.systemRecords == l.systemStep * l.recordsPerSector &&
         l.directoryRecords == kDirectoryBlocks * l.recordsPerSector &&
         l.capacity == l.lastDataSector - 3 - l.systemStep - (l.gapSector != 0 ? 1 : 0) &&
         l.linkableCapacity == l.capacity - beyondLinks;
}
static_assert(DerivedFieldsAgree(kLayouts[0]) && DerivedFieldsAgree(kLayouts[1]) && DerivedFieldsAgree(kLayouts[2]));
static_assert(DerivedFieldsAgree(kCommonLayouts[0]) && DerivedFieldsAgree(kCommonLayouts[1]));
// The three runs of data sectors are 4 to 359, 369 to 719 and 721 to 1,023: 356 + 351 + 303 =
// 1,010.
static_assert(kCommonLayouts[0].capacity == (359 - 3) + (719 - 368) + (1023 - 720));

// The order matters twice: GeometryOf picks the first three rows by position, and GeometryOfSize
// takes the first row of a matching size. The last row shares its size with kDouble, so it must
// stay behind it.
constexpr ImageGeometry kGeometries[6] = {
    {ImageLayout::kSingle, kSingleDensity, kSingleImageSize, 128, 720, 128, 125, true},
    {ImageLayout::kEnhanced, kEnhancedDensity, kEnhancedImageSize, 128, 1120, 128, 125, true},
    {ImageLayout::kDouble, kDoubleDensity, kDoubleImageSize, 256, 720, 256, 253, true},
    {ImageLayout::kShortBootDouble, kDoubleDensity, kShortBootDoubleImageSize, 256, 720, 128, 253, true},
    {ImageLayout::kDriveEnhanced, kEnhancedDensity, kDriveEnhancedImageSize, 128, 1040, 128, 125, true},
    {ImageLayout::kOlderDouble, kDoubleDensity, kDoubleImageSize, 256, 720, 128, 253, false},
};

}  // namespace

const ImageGeometry* GeometryOfSize(int64_t size) {
  for (const ImageGeometry& g : kGeometries)
    if (g.fileSize == size) return &g;
  return nullptr;
}

const ImageGeometry& GeometryOfLayout(ImageLayout layout) {
  for (const ImageGeometry& g : kGeometries)
    if (g.layout == layout) return g;
  return kGeometries[0];
}

const ImageGeometry& GeometryOf(Density density) {
  if (density == kEnhancedDensity) return kGeometries[1];
  if (density == kDoubleDensity) return kGeometries[2];
  return kGeometries[0];
}

// Going through the record number loses nothing, because the header and both sector sizes are
// multiples of 16. Sector 4 begins at 16 + 3 x 128 = 400 with short boot sectors and at 16 + 3 x
// 256 = 784 with long ones. Sectors count from 1; 0 would wrap around.
uint64_t ByteOfSector(const ImageGeometry& geometry, uint32_t sector) {
  return static_cast<uint64_t>(RecordOfSector(geometry, sector)) * kRecordSize;
}

// In kDouble the plain grid would put sector 360 at byte 91,920, 384 bytes after the place the
// VTOC really has, 91,536. System sectors must therefore be found here and not through
// ByteOfSector.
uint64_t SystemSectorByte(const ImageGeometry& geometry, uint32_t sector) {
  if (geometry.density == kDoubleDensity) return DoubleSystemSectorByte(sector);
  return ByteOfSector(geometry, sector);
}

bool IsFileEntry(const ImageGeometry& geometry, uint8_t flags) {
  if (IsFileFlags(flags)) return true;
  return geometry.layout == ImageLayout::kDriveEnhanced && (flags == 0x03 || flags == 0x23);
}

// The deleted bit is tested before the file flags, so 0xC2 is deleted although its in-use bit is
// set. 0x43, a file still open, matches no test and ends as kOther; so does 0x03 outside the
// 1,040-sector layout.
EntryKind KindOfEntry(const ImageGeometry& geometry, uint8_t flags) {
  if (flags == 0) return EntryKind::kFree;
  if (flags & kFlagDeleted) return EntryKind::kDeleted;
  if (IsFileEntry(geometry, flags)) return EntryKind::kFile;
  if (flags & kFlagSubdirectory) return EntryKind::kSubdirectory;
  return EntryKind::kOther;
}

// A VTOC total of 708 - 1 = 707 marks DOS 2, which leaves sector 720 out. An image matching
// neither test counts as MyDOS, including a 1,040-sector one whose VTOC code is not 2.
FileSystemKind KindOfFileSystem(const ImageGeometry& geometry, const uint8_t* vtoc) {
  if (geometry.layout == ImageLayout::kDriveEnhanced && vtoc[0] == 2) return FileSystemKind::kDos25;
  const bool dos2Grid = geometry.layout == ImageLayout::kSingle || geometry.layout == ImageLayout::kShortBootDouble ||
                        geometry.layout == ImageLayout::kOlderDouble;
  if (dos2Grid && VtocTotal(vtoc) == LayoutOf(kSingleDensity).capacity - 1) return FileSystemKind::kDos2;
  return FileSystemKind::kMyDos;
}

// With 10-bit links the bytes 05 71 7D give file number 1, next sector 0x171 = 369 and 125 file
// bytes. The count is passed on as stored, without comparing it with what a sector can hold.
SectorLink ReadLink(const uint8_t* sector, int32_t sectorSize, uint8_t entryFlags) {
  const uint8_t* tail = sector + sectorSize - kLinkBytes;
  SectorLink link;
  if (entryFlags & kLongLinkFlag) {
    link.fileNumber = 0xFF;
    link.next = static_cast<uint16_t>(tail[0] << 8 | tail[1]);
  } else {
    link.fileNumber = static_cast<uint8_t>(tail[0] >> 2);
    link.next = static_cast<uint16_t>((tail[0] & 3) << 8 | tail[1]);
  }
  link.count = tail[2];
  return link;
}

// Single density has no row among the common layouts and shares this program's own, so enhanced is
// row 0 here but row 1 in LayoutOf.
const DensityLayout& CommonLayoutOf(Density density) {
  if (density == kEnhancedDensity) return kCommonLayouts[0];
  if (density == kDoubleDensity) return kCommonLayouts[1];
  return kLayouts[0];
}

const DensityLayout& WrittenLayoutOf(Density density, bool common) {
  return common ? CommonLayoutOf(density) : LayoutOf(density);
}

const DensityLayout& LayoutOf(Density density) {
  if (density == kEnhancedDensity) return kLayouts[1];
  if (density == kDoubleDensity) return kLayouts[2];
  return kLayouts[0];
}

Density DensityForSize(int32_t size) {
  if (size == kSingleImageSize) return kSingleDensity;
  if (size == kEnhancedImageSize || size == kDriveEnhancedImageSize) return kEnhancedDensity;
  return kDoubleDensity;
}

// Low bytes come first: 11,520 paragraphs (0x2D00) are stored as 00 2D and a sector size of 256 as
// 00 01. The bytes not set here stay zero from the initialiser.
AtrHeader MakeAtrHeader(const DensityLayout& layout) {
  AtrHeader h{};
  h.bytes[0] = 0x96;
  h.bytes[1] = 0x02;
  h.bytes[2] = static_cast<uint8_t>(layout.headerParagraphs & 0xFF);
  h.bytes[3] = static_cast<uint8_t>(layout.headerParagraphs >> 8);
  h.bytes[4] = static_cast<uint8_t>(layout.sectorSize & 0xFF);
  h.bytes[5] = static_cast<uint8_t>(layout.sectorSize >> 8);
  h.bytes[6] = 0;  // paragraph count bits 16 to 23
  return h;
}

uint32_t AtrSectorCount(const uint8_t header[kHeaderSize], int64_t fileSize) {
  if (!HasAtrSignature(header) || fileSize <= kHeaderSize) return 0;
  const uint64_t bytes = static_cast<uint64_t>(fileSize - kHeaderSize);
  // The count has 24 bits, so an image that passes the next test is below 2^28 bytes and its
  // sector count fits 32 bits.
  const uint64_t paragraphs = header[2] | header[3] << 8 | static_cast<uint64_t>(header[6]) << 16;
  if (paragraphs * kRecordSize != bytes) return 0;
  const uint32_t sectorSize = static_cast<uint32_t>(header[4] | header[5] << 8);
  if (sectorSize == 128) return bytes % 128 == 0 ? static_cast<uint32_t>(bytes / 128) : 0;
  if (sectorSize != 256) return 0;
  if (bytes % 256 == 0) return static_cast<uint32_t>(bytes / 256);
  // Three short boot sectors take 384 bytes, which leaves a remainder of 128 when divided by 256,
  // so a size fits only one of the two forms. For 183,936 bytes the result is 3 + 183,552 / 256 =
  // 720.
  const uint64_t shortBoot = kBootSectors * 128;
  return bytes > shortBoot && (bytes - shortBoot) % 256 == 0 ? static_cast<uint32_t>(kBootSectors + (bytes - shortBoot) / 256) : 0;
}

// SpartaDOS is tested first, because its bytes at the VTOC's place could pass the loose DOS test,
// where a code of 2 or 3 is enough whatever the total. All-zero sectors give kNone.
FileSystemSign FileSystemOf(const uint8_t* sector1, const uint8_t* vtoc, uint32_t sectors) {
  const uint8_t revision = sector1[32];
  const uint32_t spartaSectors = static_cast<uint32_t>(sector1[11] | sector1[12] << 8);
  const uint32_t spartaDirectory = static_cast<uint32_t>(sector1[9] | sector1[10] << 8);
  if ((revision == 0x11 || revision == 0x20 || revision == 0x21) && spartaSectors == sectors && spartaDirectory >= 1 &&
      spartaDirectory <= sectors)
    return FileSystemSign::kSpartaDos;
  const uint32_t total = VtocTotal(vtoc);
  if (vtoc[0] == 2 || vtoc[0] == 3 || (total >= 1 && total <= sectors)) return FileSystemSign::kDos;
  return FileSystemSign::kNone;
}

uint32_t DirectoryBlockRecord(const DensityLayout& layout, int block) {
  if (layout.density == kDoubleDensity)
    return (DoubleSystemSectorByte(361 + static_cast<uint32_t>(block))) / kRecordSize;
  return RecordOfSector(layout, 361 + static_cast<uint32_t>(block));
}

// Entry 10 is place 2 of block 1: record 2,889 + 2 = 2,891 in single density, 5,753 + 2 = 5,755 in
// double. Double-density blocks lie 16 records apart with entries in the first 8 only, so entry
// numbers cannot simply be added to the first record.
uint32_t DirectoryEntryRecord(const DensityLayout& layout, int index) {
  return DirectoryBlockRecord(layout, index / kEntriesPerBlock) + static_cast<uint32_t>(index % kEntriesPerBlock);
}

void PackLink(const DensityLayout& layout, uint8_t* sector, const SectorLink& link) {
  PackLink(sector, layout.sectorSize, 0, link);
}

// A 10-bit link drops the higher bits of the next sector: 1,024 would be stored as 0 and read back
// as the end of the file. Callers must keep to linkableCapacity or use long links.
void PackLink(uint8_t* sector, int32_t sectorSize, uint8_t entryFlags, const SectorLink& link) {
  uint8_t* tail = sector + sectorSize - kLinkBytes;
  tail[0] = (entryFlags & kLongLinkFlag) ? static_cast<uint8_t>(link.next >> 8)
                                         : static_cast<uint8_t>((link.fileNumber << 2) | ((link.next >> 8) & 3));
  tail[1] = static_cast<uint8_t>(link.next & 0xFF);
  tail[2] = link.count;
}

uint16_t VtocTotal(const uint8_t* vtoc) { return static_cast<uint16_t>(vtoc[1] | vtoc[2] << 8); }
uint16_t VtocFree(const uint8_t* vtoc) { return static_cast<uint16_t>(vtoc[3] | vtoc[4] << 8); }

uint16_t SecondVtocFree(const uint8_t* second) {
  return static_cast<uint16_t>(second[kSecondVtocFreeByte] | second[kSecondVtocFreeByte + 1] << 8);
}

// In the file sector 359 comes before 360, while the Vtoc order wants 360 first, so the halves are
// swapped. For the other densities bytes 128 to 255 of the target stay as the caller left them.
void CopyVtoc(Density density, const uint8_t* records, uint8_t vtoc[256]) {
  if (density == kEnhancedDensity) {
    std::memcpy(vtoc + 128, records, 128);  // sector 359
    std::memcpy(vtoc, records + 128, 128);  // sector 360
  } else {
    std::memcpy(vtoc, records, 128);
  }
}

bool VtocSectorFree(const uint8_t* vtoc, uint32_t sector) {
  // The range test must come before the read. It admits sectors up to 1,967; higher ones count as
  // in use. Sector 369 is bit 0x40 of byte 10 + 46 = 56.
  return BitmapByte(sector) < 256 && (vtoc[BitmapByte(sector)] & BitmapMask(sector)) != 0;
}

Vtoc MakeVtoc(const DensityLayout& layout, uint32_t usedSectors) {
  Vtoc v{};
  const uint32_t last = NthDataSector(layout, usedSectors);  // 3 when nothing is in use
  // With a second VTOC the loop ends at 719, so an empty disk has 707 sectors free here while the
  // total written below is still 1,010. When every data sector is used, the loop does not run and
  // the count is 0.
  const uint32_t top = layout.secondVtocSector ? layout.gapSector - 1u : layout.lastDataSector;
  uint32_t freeCount = 0;
  for (uint32_t s = last + 1; s <= top; ++s) {
    if (!IsWrittenDataSector(layout, s)) continue;
    v.bytes[BitmapByte(s)] |= BitmapMask(s);
    ++freeCount;
  }
  v.bytes[0] = layout.vtocCode;
  v.bytes[1] = static_cast<uint8_t>(layout.capacity & 0xFF);
  v.bytes[2] = static_cast<uint8_t>(layout.capacity >> 8);
  v.bytes[3] = static_cast<uint8_t>(freeCount & 0xFF);
  v.bytes[4] = static_cast<uint8_t>(freeCount >> 8);
  return v;
}

Vtoc MakeSecondVtoc(const DensityLayout& layout, uint32_t usedSectors) {
  Vtoc second{};
  const Vtoc first = MakeVtoc(layout, usedSectors);
  // This copies bytes 16 to 99 of the first bitmap, 84 x 8 = 672 sectors from 48 to 719, so both
  // tables agree on the shared range.
  std::memcpy(second.bytes, first.bytes + BitmapByte(kSecondVtocFirstSector), kSecondVtocCopyBytes);
  const uint32_t last = NthDataSector(layout, usedSectors);
  uint32_t freeCount = 0;
  for (uint32_t s = std::max<uint32_t>(last + 1, layout.gapSector); s <= layout.lastDataSector; ++s) {
    if (!IsWrittenDataSector(layout, s)) continue;
    // Sector 721 falls in byte 90 - 6 = 84, right after the copied part, and 1,023 in byte 121,
    // just before the free count. The gap sector 720 is skipped above, so its bit stays clear.
    second.bytes[s / 8 - kSecondVtocFirstSector / 8] |= BitmapMask(s);
    ++freeCount;
  }
  second.bytes[kSecondVtocFreeByte] = static_cast<uint8_t>(freeCount & 0xFF);
  second.bytes[kSecondVtocFreeByte + 1] = static_cast<uint8_t>(freeCount >> 8);
  return second;
}

// The name fills the record's last 11 bytes and has no closing null, so it must be handled by
// length.
DirectoryEntry DecodeEntry(const uint8_t* record) {
  DirectoryEntry e;
  e.flags = record[0];
  e.sectorCount = static_cast<uint16_t>(record[1] | record[2] << 8);
  e.startSector = static_cast<uint16_t>(record[3] | record[4] << 8);
  std::memcpy(e.name, record + 5, sizeof e.name);
  return e;
}

// Fields are stored byte by byte, since the struct's padding and the machine's byte order need not
// match the disk record. All 16 bytes are written.
void EncodeEntry(const DirectoryEntry& entry, uint8_t* record) {
  record[0] = entry.flags;
  record[1] = static_cast<uint8_t>(entry.sectorCount & 0xFF);
  record[2] = static_cast<uint8_t>(entry.sectorCount >> 8);
  record[3] = static_cast<uint8_t>(entry.startSector & 0xFF);
  record[4] = static_cast<uint8_t>(entry.startSector >> 8);
  std::memcpy(record + 5, entry.name, sizeof entry.name);
}

}  // namespace orbis
