// The catalogue reader: the header with sector 1 in one read, the VTOC with the directory after it
// in another, DOS 2.5's second VTOC in a third; for 184,336 bytes the whole file in one. Every
// read goes through the DOS services, each a block of 16-byte records read exactly (the first
// read after a seek); any failure leaves the file without a catalogue (kUnreadable) and the DOS
// code cleared into the result.
#include "image/catalogue_reader.h"

#include <cstring>
#include <vector>

#include "image/atr_format.h"
#include "image/loaded_image.h"

namespace orbis {
namespace {

// The records of the VTOC and the directory together at most (double density: 136).
constexpr uint32_t kMostCatalogueRecords = 5729 + 128 - 5721;

// Reads `count` records from `record` on into `out` with one read; 0, or the DOS code (a file
// that ends before them: kDosReadPastEnd).
int ReadRecords(Dos& dos, DiskFile& f, uint32_t record, uint8_t* out, uint32_t count) {
  dos.FileSeek(f, record);
  uint32_t got = 0;
  dos.FileReadBlock(f, out, count, got);
  if (int code = dos.FileIoError()) return code;
  return got == count ? 0 : kDosReadPastEnd;
}

CatalogueRead Unreadable(Dos& dos, DiskFile& f, int code) {
  dos.FileClose(f);
  dos.FileIoError();  // the first failure is the one reported
  CatalogueRead r;
  r.status = CatalogueStatus::kUnreadable;
  r.dosError = code;
  return r;
}

CatalogueRead Refused(Dos& dos, DiskFile& f, CatalogueStatus status, FileSystemSign sign = FileSystemSign::kDos) {
  dos.FileClose(f);
  int code = dos.FileIoError();
  CatalogueRead r;
  r.status = code ? CatalogueStatus::kUnreadable : status;
  r.dosError = code;
  r.sign = sign;
  return r;
}

void FillEntry(AtariEntry& node, const DirectoryEntry& e) {
  node.flags = e.flags;
  for (int i = 0; i < 11; ++i) node.name[i] = e.name[i] == '\0' ? ' ' : e.name[i];  // NULs are fill
  node.sectorCount = e.sectorCount;
  node.startSector = e.startSector;
  node.selection = 0;
  node.next = nullptr;
  node.prev = nullptr;
}

// The catalogue as it is built: entries appended while the heap has room for them.
class Builder {
 public:
  Builder(Heap& heap, ImageCatalogue* cat) : heap_(heap), cat_(cat) {}
  // False when the heap has no room for the entry (the catalogue keeps what it has).
  bool Append(const DirectoryEntry& e) {
    if (heap_.HeapLargestFree() <= sizeof(AtariEntry)) return false;
    auto* node = static_cast<AtariEntry*>(heap_.HeapAllocate(sizeof(AtariEntry)));
    if (!node) return false;
    FillEntry(*node, e);
    node->prev = tail_;
    if (tail_) tail_->next = node; else cat_->first = node;
    tail_ = node;
    ++cat_->fileCount;
    return true;
  }

 private:
  Heap& heap_;
  ImageCatalogue* cat_;
  AtariEntry* tail_ = nullptr;
};

ImageCatalogue* NewCatalogue(Heap& heap, const ImageGeometry& g, const uint8_t* vtoc, uint32_t total, uint32_t free) {
  auto* cat = static_cast<ImageCatalogue*>(heap.HeapAllocate(sizeof(ImageCatalogue)));
  if (!cat) return nullptr;
  cat->density = g.density;
  cat->layout = g.layout;
  std::memcpy(cat->vtoc, vtoc, sizeof cat->vtoc);
  cat->totalSectors = static_cast<uint16_t>(total);
  cat->freeSectors = static_cast<uint16_t>(free);
  cat->fileCount = 0;
  cat->first = nullptr;
  return cat;
}

CatalogueRead Made(Dos& dos, DiskFile& f, ImageCatalogue* cat) {
  dos.FileClose(f);
  dos.FileIoError();  // closing a file read to the end cannot lose anything
  CatalogueRead r;
  r.status = CatalogueStatus::kMade;
  r.catalogue = cat;
  return r;
}

CatalogueRead Status(CatalogueStatus status, FileSystemSign sign = FileSystemSign::kDos) {
  CatalogueRead r;
  r.status = status;
  r.sign = sign;
  return r;
}

// 184,336 bytes: the whole file, read as the tool reads it, for its chains to tell the placement.
CatalogueRead ReadWhole(Dos& dos, Heap& heap, DiskFile& f, int32_t size) {
  LoadedImage image;
  LoadResult loaded = LoadOpenImage(dos, f, size, image);
  if (loaded.status == LoadStatus::kUnreadable) return Unreadable(dos, f, loaded.dosError);
  CatalogueRead r = CatalogueOf(heap, image);
  dos.FileClose(f);
  dos.FileIoError();  // closing a file read to the end cannot lose anything
  return r;
}

}  // namespace

CatalogueRead CatalogueOf(Heap& heap, const LoadedImage& image) {
  if (image.geometry == nullptr) return Status(CatalogueStatus::kNotAnImage);
  if (image.sign != FileSystemSign::kDos) return Status(CatalogueStatus::kNoFileSystem, image.sign);
  if (image.placementUnclear) return Status(CatalogueStatus::kNoPlacement);
  if (heap.HeapLargestFree() <= sizeof(ImageCatalogue)) return Status(CatalogueStatus::kNoMemory);
  ImageCatalogue* cat = NewCatalogue(heap, *image.geometry, image.vtoc, image.TotalSectors(), image.FreeSectors());
  if (!cat) return Status(CatalogueStatus::kNoMemory);
  Builder list(heap, cat);
  for (const StoredEntry& e : image.files) {
    if (e.parent >= 0) continue;
    if (!list.Append(DecodeEntry(image.bytes.data() + e.offset))) break;
  }
  CatalogueRead r = Status(CatalogueStatus::kMade);
  r.catalogue = cat;
  return r;
}

CatalogueRead ReadCatalogue(Dos& dos, Heap& heap, std::string_view name, int32_t size) {
  DiskFile f;
  dos.FileAssign(f, name);
  return ReadCatalogue(dos, heap, f, size);
}

CatalogueRead ReadCatalogue(Dos& dos, Heap& heap, const DiskFile& image, int32_t size) {
  DiskFile f = image;
  dos.FileOpenRead(f, kRecordSize);
  if (int code = dos.FileIoError()) {
    CatalogueRead r;
    r.status = CatalogueStatus::kUnreadable;
    r.dosError = code;
    return r;
  }
  const ImageGeometry* geometry = GeometryOfSize(size);
  const ImageGeometry& g = geometry ? *geometry : GeometryOf(DensityForSize(size));
  if (g.layout == ImageLayout::kDouble) return ReadWhole(dos, heap, f, size);  // its signature read with it
  uint8_t start[kRecordSize + 128];  // the header and sector 1
  if (int code = ReadRecords(dos, f, 0, start, 9)) return Unreadable(dos, f, code);
  if (!HasAtrSignature(start)) return Refused(dos, f, CatalogueStatus::kNotAnImage);
  if (heap.HeapLargestFree() <= sizeof(ImageCatalogue)) return Refused(dos, f, CatalogueStatus::kNoMemory);

  // The VTOC (in enhanced density sector 359 and then 360) and the directory sectors after it.
  const DensityLayout& layout = LayoutOf(g.density);
  const uint32_t records = layout.firstDirectoryRecord + static_cast<uint32_t>(layout.directoryRecords) - layout.vtocRecord;
  uint8_t area[kMostCatalogueRecords * kRecordSize];
  if (int code = ReadRecords(dos, f, layout.vtocRecord, area, records)) return Unreadable(dos, f, code);
  uint8_t vtoc[256] = {};
  CopyVtoc(layout.density, area, vtoc);
  const FileSystemSign sign = FileSystemOf(start + kRecordSize, vtoc, static_cast<uint32_t>(g.sectors));
  if (sign != FileSystemSign::kDos) return Refused(dos, f, CatalogueStatus::kNoFileSystem, sign);
  uint32_t free = VtocFree(vtoc);
  if (KindOfFileSystem(g, vtoc) == FileSystemKind::kDos25) {
    uint8_t second[128];
    if (int code = ReadRecords(dos, f, RecordOfSector(g, kSecondVtocSector), second, 8)) return Unreadable(dos, f, code);
    free += SecondVtocFree(second);
  }

  ImageCatalogue* cat = NewCatalogue(heap, g, vtoc, VtocTotal(vtoc), free);
  if (!cat) return Refused(dos, f, CatalogueStatus::kNoMemory);
  Builder list(heap, cat);
  const uint8_t* directory = area + (layout.firstDirectoryRecord - layout.vtocRecord) * kRecordSize;
  for (int i = 0; i < layout.directoryRecords; ++i) {
    if (heap.HeapLargestFree() <= sizeof(AtariEntry)) break;  // keep what was read
    // In double density the halves in front of the directory blocks are read too: they are zero
    // as this program writes them, and an entry another tool left there is listed.
    DirectoryEntry e = DecodeEntry(directory + i * kRecordSize);
    EntryKind kind = KindOfEntry(g, e.flags);
    if (kind != EntryKind::kFile && kind != EntryKind::kSubdirectory) continue;
    if (!list.Append(e)) break;
  }
  return Made(dos, f, cat);
}

}  // namespace orbis
