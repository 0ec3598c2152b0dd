// The catalogue reader: header, VTOC and directory of one image file, nothing else. Every read
// goes through the DOS services as 16-byte records; any failure leaves the file without a
// catalogue (kUnreadable) and the DOS code cleared into the result.
#include "image/catalogue_reader.h"

#include <cstring>

#include "image/atr_format.h"

namespace orbis {
namespace {

// Reads `count` records from `record` on into `out`; a failure stays pending in the DOS services.
void ReadRecords(Dos& dos, DiskFile& f, uint32_t record, uint8_t* out, int count) {
  dos.FileSeek(f, record);
  for (int i = 0; i < count; ++i) dos.FileReadRecord(f, out + i * kRecordSize);
}

CatalogueRead Unreadable(Dos& dos, DiskFile& f, int code) {
  dos.FileClose(f);
  dos.FileIoError();  // the first failure is the one reported
  CatalogueRead r;
  r.status = CatalogueStatus::kUnreadable;
  r.dosError = code;
  return r;
}

CatalogueRead Refused(Dos& dos, DiskFile& f, CatalogueStatus status) {
  dos.FileClose(f);
  int code = dos.FileIoError();
  CatalogueRead r;
  r.status = code ? CatalogueStatus::kUnreadable : status;
  r.dosError = code;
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

}  // namespace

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
  uint8_t record[kRecordSize];
  dos.FileReadRecord(f, record);
  if (int code = dos.FileIoError()) return Unreadable(dos, f, code);
  if (!HasAtrSignature(record)) return Refused(dos, f, CatalogueStatus::kNotAnImage);
  if (heap.HeapLargestFree() <= sizeof(ImageCatalogue)) return Refused(dos, f, CatalogueStatus::kNoMemory);

  const ImageGeometry* geometry = GeometryOfSize(size);
  const ImageGeometry& g = geometry ? *geometry : GeometryOf(DensityForSize(size));
  const DensityLayout& layout = LayoutOf(g.density);
  uint8_t vtoc[256] = {};
  if (layout.density == kEnhancedDensity) {
    ReadRecords(dos, f, layout.vtocRecord, vtoc + 128, 8);  // sector 359
    ReadRecords(dos, f, layout.vtocRecord + 8, vtoc, 8);  // sector 360
  } else {
    ReadRecords(dos, f, layout.vtocRecord, vtoc, 8);
  }
  if (int code = dos.FileIoError()) return Unreadable(dos, f, code);

  auto* cat = static_cast<ImageCatalogue*>(heap.HeapAllocate(sizeof(ImageCatalogue)));
  if (!cat) return Refused(dos, f, CatalogueStatus::kNoMemory);
  cat->density = layout.density;
  std::memcpy(cat->vtoc, vtoc, sizeof vtoc);
  cat->fileCount = 0;
  cat->first = nullptr;

  AtariEntry* tail = nullptr;
  dos.FileSeek(f, layout.firstDirectoryRecord);
  for (int i = 0; i < layout.directoryRecords; ++i) {
    if (heap.HeapLargestFree() <= sizeof(AtariEntry)) break;  // keep what was read
    dos.FileReadRecord(f, record);
    if (int code = dos.FileIoError()) return Unreadable(dos, f, code);
    // In double density the halves in front of the directory blocks are read too: they are zero
    // as this program writes them, and an entry another tool left there is listed.
    DirectoryEntry e = DecodeEntry(record);
    if (!IsFileEntry(g, e.flags)) continue;
    auto* node = static_cast<AtariEntry*>(heap.HeapAllocate(sizeof(AtariEntry)));
    if (!node) break;
    FillEntry(*node, e);
    node->prev = tail;
    if (tail) tail->next = node; else cat->first = node;
    tail = node;
    ++cat->fileCount;
  }
  dos.FileClose(f);
  dos.FileIoError();  // closing a file read to the end cannot lose anything
  CatalogueRead r;
  r.status = CatalogueStatus::kMade;
  r.catalogue = cat;
  return r;
}

}  // namespace orbis
