// Following a file's chain of data sectors in an image held in memory, by the extractor's rules:
// from the entry's start sector, link by link, until a next sector of 0; an entry of 0 sectors
// starting at sector 0 is an empty file without a sector. The walk stops at the first damage the
// extractor would stop at (a sector of 0 or past the last one, a sector met twice, a count larger
// than the data area), so that a length found here is the length extraction writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/file_extraction.h"
#include "image/loaded_image.h"

namespace orbis {

struct ChainWalk {
  ExtractSkip damage = ExtractSkip::kNone;  // kNone, or why the chain cannot be followed
  uint16_t damageSector = 0;                // where (the sector named, for kSectorOutOfRange)
  uint32_t bytes = 0;                       // file bytes of the sectors followed
  std::vector<uint16_t> sectors;            // the sectors followed, in order
  std::vector<uint8_t> fileNumbers;         // the file number in each sector's link (0xFF: none)
  bool Damaged() const { return damage != ExtractSkip::kNone; }
};

// Walks the chain of `entry`; when `data` is given, the file's bytes are appended to it.
ChainWalk WalkChain(const LoadedImage& image, const StoredEntry& entry, std::vector<uint8_t>* data = nullptr);

// The sectors an entry in use holds, as far as they can be found: a file's chain as WalkChain
// follows it, a sub-directory's 8 sectors, and for any other entry the chain its links make,
// whatever the last byte of each sector holds (DOS 1 numbers its sectors there, and a file left
// open may end anywhere). Damage as for WalkChain.
ChainWalk WalkSectors(const LoadedImage& image, const StoredEntry& entry);

// The damage in words for the command-line tool: "the sector chain loops at sector 9".
std::string DamageWords(ExtractSkip damage, uint16_t sector);
// Why the sub-directory image.files[k] is not read: "its sectors 900 to 907 are not all data sectors".
std::string SubdirectoryFaultWords(const LoadedImage& image, size_t k);

}  // namespace orbis
