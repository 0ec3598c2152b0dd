// Reads what the image pane shows of an ATR image: density (from the file size), VTOC and the
// entries of the main directory that hold files or sub-directories, into an ImageCatalogue on the
// program heap. Knows nothing of the screen or of the PC list.
//
// It reads the header with sector 1 (to tell a SpartaDOS disk), and the VTOC with the directory
// sectors after it: two reads of the bytes they hold; on DOS 2.5's 1,040 sectors also the second
// VTOC (its free count). A 184,336-byte image is read whole, in one read, since only its chains
// tell which double-density placement it holds (loaded_image.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/heap.h"
#include "image/image_catalogue.h"
#include "image/loaded_image.h"

namespace orbis {

enum class CatalogueStatus : uint8_t {
  kMade,          // catalogue made (possibly with fewer entries when the heap ran short)
  kNotAnImage,    // no ATR signature
  kNoFileSystem,  // no DOS 2 or MyDOS file system on it (sign says which)
  kNoPlacement,   // 184,336 bytes whose chains fit neither double-density placement
  kNoMemory,      // no room for the catalogue itself
  kUnreadable,    // could not be opened or read; dosError says why
};

struct CatalogueRead {
  CatalogueStatus status = CatalogueStatus::kNotAnImage;
  ImageCatalogue* catalogue = nullptr;
  int dosError = 0;
  FileSystemSign sign = FileSystemSign::kDos;  // kNoFileSystem: what is there instead
};

// name: the file's name in the current directory (padded form accepted); size decides the density
// and the layout (atr_format.h: the five sizes of the layouts read).
CatalogueRead ReadCatalogue(Dos& dos, Heap& heap, std::string_view name, int32_t size);
// The same for an image the caller has bound (FileAssign, or FileAssignHostPath for a path given
// to a tool); the binding stays closed.
CatalogueRead ReadCatalogue(Dos& dos, Heap& heap, const DiskFile& image, int32_t size);
// The catalogue of an image read whole already: the same the reader makes of its file.
CatalogueRead CatalogueOf(Heap& heap, const LoadedImage& image);

}  // namespace orbis
