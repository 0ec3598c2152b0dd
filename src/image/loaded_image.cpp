// Reading a whole image: one block read through the DOS services, then the VTOC and the directory
// records picked out of the buffer at the catalogue reader's places.
#include "image/loaded_image.h"

#include <cstring>

#include "image/sector_chains.h"

namespace orbis {
namespace {

// Turns the bytes of a disk image into a list of directory entries and answers questions about its
// sectors. Loading picks the geometry by file size, copies the VTOC, and walks the directory tree
// if the image bears the sign of a DOS file system. The order matters: the VTOC decides the file
// system, and this in turn decides which sectors count as data when sub-directories are followed.
// One file size can stand for two placements, so such an image may be read twice and the readings
// compared by how many file chains come out sound.
StoredEntry EntryAt(const LoadedImage& image, size_t offset, int index, int parent) {
  DirectoryEntry e = DecodeEntry(image.bytes.data() + offset);
  StoredEntry s;
  s.index = index;
  s.parent = parent;
  s.kind = KindOfEntry(*image.geometry, e.flags);
  s.flags = e.flags;
  s.sectorCount = e.sectorCount;
  s.startSector = e.startSector;
  std::memcpy(s.name, e.name, sizeof s.name);
  s.offset = static_cast<uint32_t>(offset);
  return s;
}

// Reads the directory tree: the main directory's records at the catalogue reader's places, and
// every sub-directory once, depth first. `read` marks the sectors of the directories read.
class TreeReader {
 public:
  // One element more than there are sectors, because sectors are numbered from 1 and index the
  // marks directly.
  explicit TreeReader(LoadedImage& image) : im_(image), read_(static_cast<size_t>(image.geometry->sectors) + 1) {}

  // Marks its own sectors first, so that a sub-directory pointing back at the main directory is
  // found to be a loop.
  void Main() {
    const DensityLayout& layout = LayoutOf(im_.geometry->density);
    for (uint32_t s = kMainDirectorySector; s < kMainDirectorySector + kSubdirectorySectors; ++s) read_[s] = true;
    const bool halves = layout.density == kDoubleDensity;  // the first half of each record pair is filler
    for (int i = 0; i < layout.directoryRecords; ++i) {
      // In double density record 25 is entry 9 (1 * 8 + 9 - 8), while record 3 lies in the filler
      // half and gets -1. Filler records are still examined, so an entry in use there is not lost.
      int index = !halves ? i : (i % 16 >= 8 ? i / 16 * kEntriesPerBlock + i % 16 - 8 : -1);
      Take(EntryAt(im_, (static_cast<size_t>(layout.firstDirectoryRecord) + static_cast<size_t>(i)) * kRecordSize, index, -1));
    }
  }

 private:
  // A free record is passed over and does not end the scan, so entries behind it are found too.
  void Take(const StoredEntry& e) {
    if (e.kind == EntryKind::kFree || e.kind == EntryKind::kDeleted) return;
    if (e.kind == EntryKind::kOther) {
      im_.others.push_back(e);
      return;
    }
    // The sub-directory goes into the list before its contents, which gives it the index its
    // children store as parent.
    im_.files.push_back(e);
    if (e.kind == EntryKind::kSubdirectory) Subdirectory(im_.files.size() - 1);
  }

  // Takes an index and not a reference, because files grows during the recursion and may move its
  // elements. Every descent marks eight sectors not marked before, so even a damaged tree comes to
  // an end.
  void Subdirectory(size_t k) {
    const uint32_t first = im_.files[k].startSector;
    // All eight sectors are tested before one is marked, so a faulty sub-directory leaves no marks
    // that could make a good one look like a loop. Sharing a single sector with a directory
    // already read is enough for a fault.
    for (uint32_t s = first; s < first + kSubdirectorySectors; ++s) {
      if (!im_.IsDataSector(s) || im_.Sector(s) == nullptr) return Fault(k, DirectoryFault::kNotDataSectors);
      if (read_[s]) return Fault(k, DirectoryFault::kLoop);
    }
    for (uint32_t s = first; s < first + kSubdirectorySectors; ++s) read_[s] = true;
    for (int i = 0; i < kDirectoryEntries; ++i)
      Take(EntryAt(im_, im_.EntryOffset(static_cast<int>(k), i), i, static_cast<int>(k)));
  }

  void Fault(size_t k, DirectoryFault why) { im_.faults.push_back({k, why}); }

  LoadedImage& im_;
  std::vector<bool> read_;
};

// Needs geometry and bytes to be set. IsDataSector, FreeSectors and MarkedFree depend on the
// system found here.
void ReadVtoc(LoadedImage& image) {
  const DensityLayout& layout = LayoutOf(image.geometry->density);
  CopyVtoc(layout.density, image.bytes.data() + static_cast<size_t>(layout.vtocRecord) * kRecordSize, image.vtoc);
  image.system = KindOfFileSystem(*image.geometry, image.vtoc);
}

}  // namespace

uint32_t LoadedImage::FreeSectors() const {
  uint32_t n = VtocFree(vtoc);
  if (system == FileSystemKind::kDos25) n += SecondVtocFree(SystemSector(kSecondVtocSector));
  return n;
}

const uint8_t* LoadedImage::Sector(uint32_t n) const {
  if (n == 0 || geometry == nullptr) return nullptr;
  uint64_t at = ByteOfSector(*geometry, n);
  return at + static_cast<uint64_t>(geometry->sectorSize) <= bytes.size() ? bytes.data() + at : nullptr;
}

// Sectors from the second VTOC's upwards lie at their ordinary place; lower ones are looked up,
// since their place depends on the geometry.
const uint8_t* LoadedImage::SystemSector(uint32_t s) const {
  if (s >= kSecondVtocSector) return Sector(s);
  return bytes.data() + SystemSectorByte(*geometry, s);
}

// The data sectors form two ranges around the system area, and the switch adjusts the end of each
// to the placement. The answer depends on system as well as on geometry.
bool LoadedImage::IsDataSector(uint32_t s) const {
  const DensityLayout& layout = LayoutOf(geometry->density);
  uint32_t lastBeforeSystem = layout.lastBeforeSystem;
  uint32_t last = static_cast<uint32_t>(geometry->sectors);
  switch (geometry->layout) {
    case ImageLayout::kEnhanced: last = layout.lastDataSector; break;
    case ImageLayout::kShortBootDouble:
    case ImageLayout::kOlderDouble: lastBeforeSystem = LayoutOf(kSingleDensity).lastBeforeSystem; break;
    case ImageLayout::kDriveEnhanced:
      if (system == FileSystemKind::kDos25) {
        lastBeforeSystem = LayoutOf(kSingleDensity).lastBeforeSystem;
        // The high range of DOS 2.5 is answered here, and the upper bound is then lowered to that
        // of DOS 2. So 721 is a data sector and 720 is not.
        if (s >= kDos25FirstHighSector && s <= kDos25LastDataSector) return true;
        last = kDos2LastDataSector;
      }
      break;
    default: break;
  }
  if (system == FileSystemKind::kDos2) last = kDos2LastDataSector;
  return (s >= kFirstDataSector && s <= lastBeforeSystem) || (s >= kAfterSystemArea && s <= last);
}

bool LoadedImage::Faulty(size_t k) const {
  for (const FaultySubdirectory& f : faults)
    if (f.entry == k) return true;
  return false;
}

// In a sub-directory with eight entries a sector, entry 13 is slot 5 of the second sector. The
// slots count from the start of the sector, even in double density, where the main directory uses
// the other half. Sector must not give nullptr here, hence the condition that the sub-directory is
// not faulty.
size_t LoadedImage::EntryOffset(int directory, int index) const {
  if (directory < 0) return static_cast<size_t>(DirectoryEntryRecord(LayoutOf(geometry->density), index)) * kRecordSize;
  const uint8_t* sector = Sector(files[static_cast<size_t>(directory)].startSector + static_cast<uint32_t>(index / kEntriesPerBlock));
  return static_cast<size_t>(sector - bytes.data()) + static_cast<size_t>(index % kEntriesPerBlock) * kEntrySize;
}

bool LoadedImage::MarkedFree(uint32_t s) const {
  if (system == FileSystemKind::kDos25 && s > kDos2LastDataSector) {
    const uint8_t* second = SystemSector(kSecondVtocSector);
    // The second bitmap does not begin at sector 0, so the bytes before its first sector are
    // subtracted: with a first sector of 48, sector 800 is in byte 100 - 6 = 94. The test that
    // follows keeps the lookup out of the free count behind the bitmap.
    uint32_t byte = s / 8 - kSecondVtocFirstSector / 8;
    return byte < static_cast<uint32_t>(kSecondVtocFreeByte) && (second[byte] & BitmapMask(s)) != 0;
  }
  return VtocSectorFree(vtoc, s);
}

namespace {

// The steps build on one another: Sector needs the geometry and the bytes, and the tree needs the
// system from the VTOC. Without the DOS sign the lists stay empty.
void Read(LoadedImage& image, std::vector<uint8_t> bytes, const ImageGeometry& geometry) {
  image.geometry = &geometry;
  image.bytes = std::move(bytes);
  ReadVtoc(image);
  image.sign = FileSystemOf(image.Sector(1), image.vtoc, static_cast<uint32_t>(geometry.sectors));
  if (image.sign == FileSystemSign::kDos) TreeReader(image).Main();
}

// How many of the files and sub-directories an image's placement reads soundly (a file's chain
// whole, of its entry's length, every sector with the entry's file number; a sub-directory read),
// of how many.
struct Fit {
  size_t sound = 0, all = 0;
  bool Holds() const { return sound == all; }
};

// An entry with neither sectors nor a start has no chain to follow and counts as sound. File
// numbers are not compared for long links or for entries without an index of their own.
bool Sound(const LoadedImage& image, size_t k) {
  const StoredEntry& e = image.files[k];
  if (e.kind == EntryKind::kSubdirectory) return !image.Faulty(k);
  if (e.startSector == 0 && e.sectorCount == 0) return true;
  ChainWalk w = WalkChain(image, e);
  if (w.Damaged() || w.sectors.size() != e.sectorCount) return false;
  if (e.index < 0 || (e.flags & kLongLinkFlag)) return true;
  for (uint8_t n : w.fileNumbers)
    if (n != e.index) return false;
  return true;
}

Fit FitOf(const LoadedImage& image) {
  Fit f;
  f.all = image.files.size();
  for (size_t k = 0; k < image.files.size(); ++k) f.sound += Sound(image, k) ? 1 : 0;
  return f;
}

}  // namespace

LoadResult LoadImageBytes(std::vector<uint8_t> bytes, LoadedImage& image, bool requireSignature) {
  // Cleared before the checks, so that a failed load does not leave an earlier image behind.
  image = LoadedImage{};
  LoadResult r;
  const ImageGeometry* geometry = GeometryOfSize(static_cast<int64_t>(bytes.size()));
  // The size is checked before the signature, which ensures that there is a header to look at.
  if (geometry == nullptr) return r.status = LoadStatus::kNotAnImage, r;
  if (requireSignature && !HasAtrSignature(bytes.data())) return r.status = LoadStatus::kNoSignature, r;
  if (geometry->layout != ImageLayout::kDouble) {
    Read(image, std::move(bytes), *geometry);
    return r;
  }
  // 184,336 bytes: this program's placement or the older one, whichever its chains fit.
  Read(image, std::move(bytes), *geometry);
  if (image.sign != FileSystemSign::kDos) return r;
  const Fit own = FitOf(image);
  // An image without files fits with 0 of 0 and stays in the first placement.
  if (own.Holds()) return r;
  LoadedImage older;
  // Works on a copy of the bytes, since the first reading may still be the one kept.
  Read(older, image.bytes, GeometryOfLayout(ImageLayout::kOlderDouble));
  const Fit old = FitOf(older);
  // With 7 sound entries in the first reading and 9 in the older one, the older one is taken. With
  // 7 and 7 the first is kept and marked unclear; with 7 and 4 it is kept without the mark.
  if (old.Holds() || old.sound > own.sound) {
    image = std::move(older);
    return r;
  }
  image.placementUnclear = own.sound == old.sound;
  return r;
}

LoadResult LoadOpenImage(Dos& dos, DiskFile& f, int64_t size, LoadedImage& image, bool requireSignature) {
  LoadResult r;
  if (GeometryOfSize(size) == nullptr) return r.status = LoadStatus::kNotAnImage, r;
  // Room for one record more than expected: a file that has grown by a record then yields too many
  // records and is caught by the comparison below.
  std::vector<uint8_t> bytes(static_cast<size_t>(size) + kRecordSize);
  uint32_t got = 0;
  dos.FileSeek(f, 0);
  dos.FileReadBlock(f, bytes.data(), static_cast<uint32_t>(bytes.size() / kRecordSize), got);
  if (int code = dos.FileIoError()) {
    r.status = LoadStatus::kUnreadable;
    r.dosError = code;
    return r;
  }
  // The file changed its length since it was looked at: not the image it was.
  if (static_cast<int64_t>(got) * kRecordSize != size) {
    r.status = LoadStatus::kUnreadable;
    r.dosError = kDosReadPastEnd;
    return r;
  }
  // Drops the spare record again, because LoadImageBytes finds the geometry by the exact length.
  bytes.resize(static_cast<size_t>(size));
  return LoadImageBytes(std::move(bytes), image, requireSignature);
}

LoadResult LoadImage(Dos& dos, const DiskFile& file, int64_t size, LoadedImage& image, bool requireSignature) {
  if (GeometryOfSize(size) == nullptr) return {LoadStatus::kNotAnImage, 0};
  DiskFile f = file;
  // LoadOpenImage counts in records of this size, so the file has to be opened with it.
  dos.FileOpenRead(f, kRecordSize);
  if (int code = dos.FileIoError()) return {LoadStatus::kUnreadable, code};
  LoadResult r = LoadOpenImage(dos, f, size, image, requireSignature);
  dos.FileClose(f);
  dos.FileIoError();  // a file only read has nothing to lose on closing
  return r;
}

}  // namespace orbis
