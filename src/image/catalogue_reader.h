// Reads what the image pane shows of an ATR image: density (from the file size), VTOC and the
// directory entries in use, into an ImageCatalogue on the program heap. Knows nothing of the
// screen or of the PC list.
#pragma once

#include <cstdint>
#include <string_view>

#include "image/image_catalogue.h"
#include "platform/dos_files.h"
#include "platform/heap.h"

namespace orbis {

enum class CatalogueStatus : uint8_t {
  kMade,         // catalogue made (possibly with fewer entries when the heap ran short)
  kNotAnImage,   // no ATR signature
  kNoMemory,     // no room for the catalogue itself
  kUnreadable,   // could not be opened or read; dosError says why
};

struct CatalogueRead {
  CatalogueStatus status = CatalogueStatus::kNotAnImage;
  ImageCatalogue* catalogue = nullptr;
  int dosError = 0;
};

// name: the file's name in the current directory (padded form accepted); size decides the density
// and the layout (atr_format.h: the sizes of other tools' layouts are read as their density).
CatalogueRead ReadCatalogue(Dos& dos, Heap& heap, std::string_view name, int32_t size);
// The same for an image the caller has bound (FileAssign, or FileAssignHostPath for a path given
// to a tool); the binding stays closed.
CatalogueRead ReadCatalogue(Dos& dos, Heap& heap, const DiskFile& image, int32_t size);

}  // namespace orbis
