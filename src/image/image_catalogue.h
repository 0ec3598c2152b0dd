// What the program keeps of one ATR image: its density and layout, a copy of its VTOC with the
// sector counts to show, and the entries of its directory (files and MyDOS sub-directories) as a
// doubly linked list, all on the program heap from one directory scan to the next.
#pragma once

#include <cstdint>

#include "image/atr_format.h"

namespace orbis {

struct AtariEntry {
  uint8_t flags;         // byte 0 of the directory entry: a file's (IsFileEntry) or a sub-directory's
  char name[11];         // name and extension, blank-padded, no dot
  uint16_t sectorCount;
  uint16_t startSector;
  uint16_t selection;    // 0 = not marked, else the order of marking
  AtariEntry* next;
  AtariEntry* prev;
};

// A sub-directory: listed, never marked nor extracted.
constexpr bool IsSubdirectoryEntry(const AtariEntry& e) { return (e.flags & kFlagSubdirectory) != 0; }

struct ImageCatalogue {
  uint8_t density;       // Density: 1 single, 2 enhanced, 3 double
  ImageLayout layout;    // where its sectors lie (GeometryOfLayout)
  uint8_t vtoc[256];     // VTOC byte i; single and double fill 0 to 127
  uint16_t totalSectors; // the VTOC's total and free sectors (on DOS 2.5 with the second VTOC's)
  uint16_t freeSectors;
  uint8_t fileCount;
  AtariEntry* first;
};

}  // namespace orbis
