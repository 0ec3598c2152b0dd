// One line of the PC list: a sub-directory, a file or a drive. Nodes live on the program heap in a
// doubly linked list from one directory scan to the next.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

namespace orbis {

struct ImageCatalogue;

constexpr uint8_t AttrDirectory = 0x10;
constexpr uint8_t AttrVolumeLabel = 0x08;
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
  PcEntry* next;
  PcEntry* prev;
};

}  // namespace orbis
