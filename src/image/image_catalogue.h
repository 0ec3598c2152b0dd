// What the program keeps of one ATR image: its density, a copy of its VTOC and the files of its
// directory as a doubly linked list, all on the program heap from one directory scan to the next.
#pragma once

#include <cstdint>

namespace orbis {

struct AtariEntry {
  uint8_t flags;         // byte 0 of the directory entry: 0x42, 0x46, 0x62 or 0x66
  char name[11];         // name and extension, blank-padded, no dot
  uint16_t sectorCount;
  uint16_t startSector;
  uint16_t selection;    // 0 = not marked, else the order of marking
  AtariEntry* next;
  AtariEntry* prev;
};

struct ImageCatalogue {
  uint8_t density;       // Density: 1 single, 2 enhanced, 3 double
  uint8_t vtoc[256];     // VTOC byte i; single and double fill 0 to 127
  uint8_t fileCount;
  AtariEntry* first;
};

}  // namespace orbis
