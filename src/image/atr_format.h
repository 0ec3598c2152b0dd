// The ATR image and MyDOS disk layout: every constant and record of the three densities.
//
// An image is a 16-byte ATR header followed by the diskette's sectors in order (sector N at byte
// 16 + (N - 1) x sector size), read and written as files of 16-byte records. Sectors 1 to 3 are
// boot sectors, the system area (VTOC and the 64-entry directory) lies in front of sector 369,
// and files are chains of data sectors whose last three bytes hold the file number, the 10-bit
// next sector and the count of file bytes. In double density the VTOC and the directory keep the
// places they would have if the boot sectors were 128 bytes long (VTOC at byte 91,536, directory
// block k at 91,792 + 256k). All numbers are little-endian. Nothing here touches a file.
#pragma once

#include <cstdint>

namespace orbis {

enum Density : uint8_t { kSingleDensity = 1, kEnhancedDensity = 2, kDoubleDensity = 3 };
// Where an image file's sectors lie: the three layouts this program writes, the two other tools
// write (double density of 128-byte boot sectors; the 1,040 sectors of enhanced density) and the
// older placement of 184,336-byte double density (see "reading the images of other tools").
enum class ImageLayout : uint8_t { kSingle, kEnhanced, kDouble, kShortBootDouble, kDriveEnhanced, kOlderDouble };

constexpr int32_t kSingleImageSize = 92176;
constexpr int32_t kEnhancedImageSize = 143376;
constexpr int32_t kDoubleImageSize = 184336;
// The sizes of the two layouts other tools write (see "reading the images of other tools").
constexpr int32_t kShortBootDoubleImageSize = 183952;
constexpr int32_t kDriveEnhancedImageSize = 133136;

// The five sizes of the layouts read: the directory scan reads the catalogue of a file of one.
constexpr bool IsImageSize(int32_t size) {
  return size == kSingleImageSize || size == kEnhancedImageSize || size == kDoubleImageSize ||
         size == kShortBootDoubleImageSize || size == kDriveEnhancedImageSize;
}

constexpr int kRecordSize = 16;          // images are files of 16-byte records
constexpr int kHeaderSize = 16;          // record 0
constexpr int kBootSectors = 3;          // sectors 1 to 3
constexpr uint8_t kBootFill = 0x5A;      // every byte of the boot sectors
constexpr uint16_t kFirstDataSector = 4;
constexpr uint16_t kSystemAreaLast = 368;
constexpr uint16_t kAfterSystemArea = 369;
constexpr int kDirectoryEntries = 64;    // 8 blocks of 8 entries
constexpr int kEntriesPerBlock = 8;
constexpr int kDirectoryBlocks = 8;
constexpr int kEntrySize = 16;
constexpr uint16_t kLinkLimit = 1023;    // the largest sector a 10-bit link can name
constexpr int kLinkBytes = 3;            // file number and link high bits, link low bits, count
constexpr uint8_t kWrittenFlags = 0x42;  // the flags of an entry the writer makes
constexpr int kMaxSectorSize = 256;
constexpr int kVtocBitmapStart = 10;

// The geometry of one density.
struct DensityLayout {
  Density density;
  int32_t sectorSize;            // 128 or 256 bytes
  int32_t recordsPerSector;      // 8 or 16
  int32_t sectors;               // sectors in the image: 720, 1,120, 720
  int32_t bytesAfterHeader;      // sectors x sector size
  int32_t fileSize;              // bytes after the header + 16
  int32_t dataBytes;             // file bytes per data sector: 125 or 253
  uint16_t lastBeforeSystem;     // 359, 358, 357
  uint16_t systemFirst;          // 360, 359, 358 (the system area runs to 368)
  int32_t capacity;              // data sectors: 708, 1,011, 706
  uint16_t lastDataSector;       // the last data sector of a full image: 720, 1,024, 720
  int32_t linkableCapacity;      // data sectors a chain can reach: 708, 1,010, 706
  uint8_t vtocCode;              // VTOC byte 0: 2, 3, 2
  int32_t vtocLength;            // 128 or 256 bytes
  uint32_t vtocRecord;           // 2,873, 2,865, 5,721
  uint32_t firstDirectoryRecord; // where the reader starts: 2,881, 2,881, 5,729
  int32_t directoryRecords;      // records the reader reads from there: 64, 64, 128
  uint16_t systemStep;           // sectors skipped across the system area: 9, 10, 11
  int32_t systemRecords;         // zero records of the system area: 72, 80, 176
  int32_t bootRecords;           // 0x5A records of the boot sectors: 24, 24, 48
  uint16_t headerParagraphs;     // header bytes 2 to 3: bytes after the header / 16
  ImageLayout layout;            // the layout written
  uint16_t gapSector;            // a sector between data sectors that holds none (DOS 2.5: 720), or 0
  uint16_t secondVtocSector;     // DOS 2.5's second VTOC (1,024), or 0
};

// The layout of a density (anything but 2 or 3 is single density).
const DensityLayout& LayoutOf(Density density);
// The layouts other tools read as their own, for writing: single density as LayoutOf; double
// density of 128-byte boot sectors (183,952 bytes: the system area 360 to 368, 708 data sectors
// up to 720, as MyDOS counts them); enhanced density of 1,040 sectors (133,136 bytes) as DOS 2.5
// writes it, which MyDOS reads too: VTOC code 2, 1,010 data sectors (4 to 359, 369 to 719, 721 to
// 1,023), the second VTOC in sector 1,024, and files that reach above sector 719 flagged 0x03.
const DensityLayout& CommonLayoutOf(Density density);
// The layout the CREATE commands write: LayoutOf, or with `common` CommonLayoutOf.
const DensityLayout& WrittenLayoutOf(Density density, bool common);
// The density of an image file of this size: single for 92,176 bytes, enhanced for 143,376 and
// 133,136, double for any other size (callers test IsImageSize first).
Density DensityForSize(int32_t size);

// ---- header ----
struct AtrHeader {
  uint8_t bytes[kHeaderSize];
};
AtrHeader MakeAtrHeader(const DensityLayout& layout);
constexpr bool HasAtrSignature(const uint8_t* record) { return record[0] == 0x96 && record[1] == 0x02; }
// The sectors of an ATR file of `fileSize` bytes whose header is sound (the signature, the bytes
// after it counted in 16-byte paragraphs, sectors of 128 bytes, or of 256 with the first three of
// 256 or of 128 bytes), or 0 when it is not.
uint32_t AtrSectorCount(const uint8_t header[kHeaderSize], int64_t fileSize);

// ---- the file system ----
// Whether an image holds a DOS 2 or MyDOS file system: not when sector 1 is SpartaDOS's (its
// revision byte 0x11, 0x20 or 0x21 at byte 32, its count of sectors at bytes 11 and 12 that of the
// image, its directory's sector map at bytes 9 and 10 inside it), nor when the VTOC has neither a
// code of 2 or 3 nor a total from 1 to the image's sectors.
enum class FileSystemSign : uint8_t { kDos, kSpartaDos, kNone };
FileSystemSign FileSystemOf(const uint8_t* sector1, const uint8_t* vtoc, uint32_t sectors);

// ---- sector placement ----
// Record of sector N (1-based) in the plain grid: 1 + (N - 1) x records per sector.
constexpr uint32_t RecordOfSector(const DensityLayout& layout, uint32_t sector) {
  return 1 + (sector - 1) * static_cast<uint32_t>(layout.recordsPerSector);
}
constexpr uint64_t ByteOfSector(const DensityLayout& layout, uint32_t sector) {
  return kHeaderSize + static_cast<uint64_t>(sector - 1) * static_cast<uint64_t>(layout.sectorSize);
}
// Byte at which system sector S (360 to 368) begins in a double-density image.
constexpr uint32_t DoubleSystemSectorByte(uint32_t sector) { return 91536 + (sector - 360) * 256; }
// Record of directory block k (0 to 7): the whole of sector 361 + k, or in double density the
// first half of the system sector 361 + k.
uint32_t DirectoryBlockRecord(const DensityLayout& layout, int block);
// Record of directory entry i (0 to 63).
uint32_t DirectoryEntryRecord(const DensityLayout& layout, int index);

constexpr bool IsSystemSector(const DensityLayout& layout, uint32_t sector) {
  return sector >= layout.systemFirst && sector <= kSystemAreaLast;
}
// The writer's next data sector after N: N + 1, or 369 after the last one before the system area,
// and past the gap sector.
constexpr uint16_t NextDataSector(const DensityLayout& layout, uint16_t sector) {
  if (sector == layout.lastBeforeSystem) return kAfterSystemArea;
  return static_cast<uint16_t>(layout.gapSector != 0 && sector + 1 == layout.gapSector ? sector + 2 : sector + 1);
}
// The sector that holds the i-th data sector (1-based) of an image written in order; 3 for i = 0.
constexpr uint32_t NthDataSector(const DensityLayout& layout, uint32_t i) {
  uint32_t s = i + kBootSectors;
  if (s > layout.lastBeforeSystem) s += layout.systemStep;
  if (layout.gapSector != 0 && s >= layout.gapSector) s += 1;
  return s;
}
// Whether the writer puts file data in sector s of `layout`.
constexpr bool IsWrittenDataSector(const DensityLayout& layout, uint32_t s) {
  return s >= kFirstDataSector && s <= layout.lastDataSector && !IsSystemSector(layout, s) && s != layout.gapSector;
}
// Data sectors a PC file of `size` bytes needs: ceil(size / data bytes), 0 for an empty file.
constexpr uint32_t SectorsForSize(const DensityLayout& layout, int64_t size) {
  return size <= 0 ? 0 : static_cast<uint32_t>((size + layout.dataBytes - 1) / layout.dataBytes);
}

// ---- links ----
struct SectorLink {
  uint8_t fileNumber;  // 0 to 63 (not used when reading)
  uint16_t next;       // 0 = last sector of the file
  uint8_t count;       // file bytes in this sector
};
// Writes the three link bytes at the end of a sector of layout.sectorSize bytes (ReadLink reads
// them back).
void PackLink(const DensityLayout& layout, uint8_t* sector, const SectorLink& link);
// The same in a sector of `sectorSize` bytes of an entry of `entryFlags`, as ReadLink reads them
// back: with MyDOS's 16-bit links (kLongLinkFlag) the next sector fills two bytes, no file number.
void PackLink(uint8_t* sector, int32_t sectorSize, uint8_t entryFlags, const SectorLink& link);

// ---- VTOC ----
// VTOC byte i is bytes[i]; in enhanced density bytes 128 to 255 are sector 359, 0 to 127 sector 360.
struct Vtoc {
  uint8_t bytes[256];
};
constexpr int BitmapByte(uint32_t sector) { return kVtocBitmapStart + static_cast<int>(sector / 8); }
constexpr uint8_t BitmapMask(uint32_t sector) { return static_cast<uint8_t>(0x80u >> (sector % 8)); }
uint16_t VtocTotal(const uint8_t* vtoc);
uint16_t VtocFree(const uint8_t* vtoc);
// The 256 VTOC bytes (in Vtoc's order) from `records`, the bytes of the file from
// LayoutOf(density).vtocRecord on: in enhanced density sector 359 and then 360, else sector 360.
void CopyVtoc(Density density, const uint8_t* records, uint8_t vtoc[256]);
bool VtocSectorFree(const uint8_t* vtoc, uint32_t sector);
// The VTOC of an image whose first u data sectors are in use: code, total, free = capacity - u,
// and the bit of every unused data sector up to the last data sector of a full image. With a
// second VTOC, this one holds the sectors below the gap and their free count only.
Vtoc MakeVtoc(const DensityLayout& layout, uint32_t usedSectors);
// DOS 2.5's second VTOC (128 bytes): the bitmap of sectors 48 to 719 again, that of 720 to 1,023,
// and the free count of those above the gap.
Vtoc MakeSecondVtoc(const DensityLayout& layout, uint32_t usedSectors);

// ---- directory entries ----
struct DirectoryEntry {
  uint8_t flags;
  uint16_t sectorCount;
  uint16_t startSector;
  char name[11];  // name and extension, padded, no dot
};
constexpr bool IsFileFlags(uint8_t flags) {
  return flags == 0x42 || flags == 0x46 || flags == 0x62 || flags == 0x66;
}
// The bits of the flags byte, as DOS 2, DOS 2.5 and MyDOS use them. An entry whose flags are 0 was
// never used (DOS stops reading a directory there); one with kFlagDeleted set is a deleted file
// whose sectors are free; any other is in use, whatever it holds.
constexpr uint8_t kFlagOpen = 0x01;          // a file open for writing (left so by a crash)
constexpr uint8_t kFlagDos2 = 0x02;          // written by DOS 2 or later: the last byte of a sector counts its bytes
constexpr uint8_t kFlagSubdirectory = 0x10;  // MyDOS: 8 sectors in a row holding 64 more entries
constexpr uint8_t kFlagLocked = 0x20;
constexpr uint8_t kFlagInUse = 0x40;
constexpr uint8_t kFlagDeleted = 0x80;
constexpr uint16_t kMainDirectorySector = 361;
constexpr uint16_t kSubdirectorySectors = 8;
DirectoryEntry DecodeEntry(const uint8_t* record);
void EncodeEntry(const DirectoryEntry& entry, uint8_t* record);

// ---- reading the images of other tools ----
// Images are read in five layouts: the three this program writes, and two that other tools write:
// double density whose sectors 1 to 3 hold 128 bytes each (3 x 128 + 717 x 256 bytes after the
// header: 183,952 bytes), and the 1,040 sectors of 128 bytes of a 1050 drive's enhanced density
// (133,136 bytes). On those two the file system is DOS 2 or MyDOS:
// - DOS 2 counts 707 data sectors on 720 sectors (4 to 359 and 369 to 719: sector 720 is never
//   used). DOS 2.5 on 1,040 sectors keeps VTOC code 2, counts 1,010 (721 to 1,023 as well) and
//   adds a second VTOC in sector 1,024: bytes 0 to 83 repeat the bitmap of sectors 48 to 719,
//   bytes 84 to 121 are the bitmap of sectors 720 to 1,023, bytes 122 and 123 their free count.
//   Its files that use sectors above 719 are flagged 0x03 (0x23 locked).
// - MyDOS uses every sector after the system area (sector 720 too: 708 on 720 sectors). A bitmap
//   longer than sector 360 runs on into sector 359, and VTOC byte 0 is then 3. Files flagged 0x04
//   (0x46) have 16-bit links: next sector high byte, low byte, count, and no file number.
// In both, the VTOC and directory of a 256-byte layout use the first 128 bytes of their sectors.
// A 184,336-byte file may also hold double density in an older placement that earlier PC-link
// tools wrote: sectors 1 to 3 of 128 bytes, sectors 4 to 720 of 256 bytes after them, and 384
// bytes of padding at the end. Its VTOC and directory lie where this program's do, its data
// sectors 384 bytes earlier; which placement an image holds is told by its chains (loaded_image).
constexpr uint8_t kLongLinkFlag = 0x04;    // MyDOS: 16-bit links, no file number
constexpr uint16_t kSecondVtocSector = 1024;  // DOS 2.5 on 1,040 sectors
constexpr int kSecondVtocFreeByte = 122;
constexpr int kSecondVtocCopyBytes = 84;      // its bitmap of sectors 48 to 719
constexpr uint16_t kSecondVtocFirstSector = 48;
constexpr uint16_t kDos2LastDataSector = 719;
constexpr uint16_t kDos25FirstHighSector = 721;
constexpr uint16_t kDos25LastDataSector = 1023;
// The free count of DOS 2.5's second VTOC (its bytes 122 and 123), from its 128 bytes.
uint16_t SecondVtocFree(const uint8_t* second);


// Where an image file's sectors lie, for reading.
struct ImageGeometry {
  ImageLayout layout;
  Density density;
  int32_t fileSize;
  int32_t sectorSize;            // 128 or 256
  int32_t sectors;               // 720, 1,120 or 1,040
  int32_t bootSectorSize;        // each of sectors 1 to 3: 128 bytes, 256 in this program's double
  int32_t dataBytes;             // file bytes a data sector holds: 125 or 253
  bool writable;                 // one create writes (the two of other tools with the common layouts)
                                 // and add and delete change: all but the older placement
};

// The geometry of an image file of `size` bytes, or nullptr when no layout has that size (for
// 184,336 bytes this program's double density; the older placement is GeometryOfLayout's).
const ImageGeometry* GeometryOfSize(int64_t size);
const ImageGeometry& GeometryOfLayout(ImageLayout layout);
// The geometry of the layout this program writes for a density.
const ImageGeometry& GeometryOf(Density density);
// The byte at which sector n (1-based) begins, and its 16-byte record.
uint64_t ByteOfSector(const ImageGeometry& geometry, uint32_t sector);
constexpr uint32_t RecordOfSector(const ImageGeometry& geometry, uint32_t sector);
// Whether a directory entry with these flags is read as a file: IsFileFlags, and in the 1,040-sector
// layout also DOS 2.5's 0x03 and 0x23.
bool IsFileEntry(const ImageGeometry& geometry, uint8_t flags);
// What a directory entry is: never used (flags 0), deleted (kFlagDeleted), a file (IsFileEntry), a
// MyDOS sub-directory (kFlagSubdirectory), or in use as something else (a file left open, a DOS 1
// file, flags of another system), which is kept as it is and never read as a file.
enum class EntryKind : uint8_t { kFree, kDeleted, kFile, kSubdirectory, kOther };
EntryKind KindOfEntry(const ImageGeometry& geometry, uint8_t flags);
// The file system on an image, told by its layout and VTOC: this program's own and MyDOS's are
// one; DOS 2 counts 707 sectors on a single-density image or one of 128-byte boot sectors (sector
// 720 unused); DOS 2.5 is the 1,040-sector layout with VTOC code 2 and a second VTOC in 1,024.
enum class FileSystemKind : uint8_t { kMyDos, kDos2, kDos25 };
FileSystemKind KindOfFileSystem(const ImageGeometry& geometry, const uint8_t* vtoc);
// The link at the end of a data sector of a file with these directory flags: 10-bit links with
// the file number, or the 16-bit links of kLongLinkFlag (fileNumber 0xFF: none).
SectorLink ReadLink(const uint8_t* sector, int32_t sectorSize, uint8_t entryFlags);
// The byte at which system sector S (359 to 368) begins: in both double-density layouts the VTOC
// and the directory lie where they would if sectors 1 to 3 were 128 bytes long.
uint64_t SystemSectorByte(const ImageGeometry& geometry, uint32_t sector);

constexpr uint32_t RecordOfSector(const ImageGeometry& geometry, uint32_t sector) {
  uint64_t byte = sector <= kBootSectors
                      ? kHeaderSize + static_cast<uint64_t>(sector - 1) * static_cast<uint64_t>(geometry.bootSectorSize)
                      : kHeaderSize + static_cast<uint64_t>(kBootSectors) * static_cast<uint64_t>(geometry.bootSectorSize) +
                            static_cast<uint64_t>(sector - 1 - kBootSectors) * static_cast<uint64_t>(geometry.sectorSize);
  return static_cast<uint32_t>(byte / kRecordSize);
}

}  // namespace orbis
