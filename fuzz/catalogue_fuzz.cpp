// Fuzzes the catalogue reader, the extractor and the check with untrusted image bytes. Byte 0
// chooses one of the five layouts read (and, with bit 7, whether the ATR signature is forced); the
// remaining bytes are repeated to fill an image file of that layout's size, so that even a short
// input fills the directory and the data sectors. The catalogue is read and every entry
// extracted, in a scratch directory that is emptied after each input; the image read whole gives
// the same lengths as extraction, and the check's lines hold nothing a terminal could act on.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/heap.h"
#include "image/atr_format.h"
#include "image/catalogue_reader.h"
#include "image/file_extraction.h"
#include "image/image_check.h"
#include "image/loaded_image.h"
#include "image/sector_chains.h"

namespace {

void EmptyCurrentDirectory() {
  DIR* d = ::opendir(".");
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  ::closedir(d);
  for (const std::string& n : names) ::unlink(n.c_str());
}

char scratch[] = "/tmp/orbis-catalogue-fuzz-XXXXXX";

void RemoveScratch() {
  if (::chdir(scratch) == 0) EmptyCurrentDirectory();
  if (::chdir("/") == 0) ::rmdir(scratch);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!::mkdtemp(scratch) || ::chdir(scratch) != 0) std::abort();
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orbis;
  if (size < 2) return 0;
  static Dos dos;
  static Heap heap(1 << 16);
  static const HeapMarker mark = heap.HeapSnapshot();
  heap.HeapRestore(mark);

  static const int32_t kSizes[5] = {kSingleImageSize, kEnhancedImageSize, kDoubleImageSize, kShortBootDoubleImageSize,
                                    kDriveEnhancedImageSize};
  const ImageGeometry& geometry = *GeometryOfSize(kSizes[(data[0] & 0x7F) % 5]);
  Density density = geometry.density;
  const DensityLayout& layout = LayoutOf(density);
  std::vector<uint8_t> image(static_cast<size_t>(geometry.fileSize));
  for (size_t i = 0; i < image.size(); ++i) image[i] = data[1 + i % (size - 1)];
  if ((data[0] & 0x80) == 0) {
    AtrHeader h = MakeAtrHeader(layout);
    std::memcpy(image.data(), h.bytes, sizeof h.bytes);
  }
  {
    std::ofstream out("FUZZ.ATR", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  LoadedImage loaded;
  if (LoadImageBytes(image, loaded, false).status != LoadStatus::kLoaded) std::abort();
  for (const CheckFinding& f : CheckImage(loaded))
    for (char ch : f.text)
      if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) std::abort();
  CatalogueRead r = ReadCatalogue(dos, heap, "FUZZ    .ATR", geometry.fileSize);
  if (r.status == CatalogueStatus::kMade) {
    if (r.catalogue->density != density || r.catalogue->fileCount > layout.directoryRecords) std::abort();
    std::vector<const AtariEntry*> all;
    for (const AtariEntry* e = r.catalogue->first; e; e = e->next) all.push_back(e);
    if (all.size() != r.catalogue->fileCount) std::abort();
    std::vector<size_t> listed;  // the main directory's entries: the catalogue's
    for (size_t k = 0; k < loaded.files.size(); ++k)
      if (loaded.files[k].parent < 0) listed.push_back(k);
    if (all.size() != listed.size()) std::abort();
    NoProgress quiet;
    DiskFile file;
    dos.FileAssign(file, "FUZZ    .ATR");
    CurrentDirectoryTarget here;
    ExtractResult x = ExtractEntries(dos, file, geometry, all, quiet, here);
    for (size_t i = 0; i < x.files.size(); ++i) {
      const ExtractedFile& f = x.files[i];
      if (f.Extracted() && f.bytes > static_cast<uint32_t>(geometry.sectors) * static_cast<uint32_t>(geometry.dataBytes))
        std::abort();
      const StoredEntry& e = loaded.files[listed[i]];
      if (e.kind == EntryKind::kSubdirectory) continue;
      ChainWalk w = WalkChain(loaded, e);
      if (f.Extracted() && (w.Damaged() || w.bytes != f.bytes)) std::abort();
    }
  }
  dos.FileIoError();
  EmptyCurrentDirectory();
  return 0;
}
