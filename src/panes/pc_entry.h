// One line of the PC list: a sub-directory, a file or a drive. Nodes live on the program heap in a
// doubly linked list from one directory scan to the next.
#pragma once

#include <cstdint>

#include "dos/dos_files.h"
#include "dos/short_string.h"
#include "image/catalogue_reader.h"

namespace orbis {

// The program's own bits beside the DOS ones (AttrDirectory, dos_files.h): a drive entry has
// exactly AttrDrive; an image-sized file gets AttrImage once its catalogue was looked for.
constexpr uint8_t AttrDrive = 0x40;
constexpr uint8_t AttrImage = 0x80;

struct PcEntry {
  uint8_t attr;
  uint32_t time;
  int32_t size;
  ShortString<12> name;        // padded form: blanks before the dot until it is the 9th character
  uint16_t sectors128;
  uint16_t sectors256;
  uint16_t selection;
  ImageCatalogue* catalogue;
  CatalogueStatus noCatalogue;  // an image-size file without a catalogue: why (the image title says)
  FileSystemSign foundInstead;  // for kNoFileSystem: what the image holds
  PcEntry* next;
  PcEntry* prev;
};

// A file of the list, neither a sub-directory nor a drive: what can be marked, and what counts
// sectors.
inline bool IsPlainFile(const PcEntry& e) { return (e.attr & (AttrDirectory | AttrDrive)) == 0; }

}  // namespace orbis
