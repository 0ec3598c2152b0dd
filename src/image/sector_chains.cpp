// The chain walk: a bitmap of the sectors followed, one link read per sector.
#include "image/sector_chains.h"

#include <algorithm>

namespace orbis {

namespace {

// The chain of `entry`; `counted`: the last byte of each sector is its count of file bytes.
ChainWalk Follow(const LoadedImage& image, const StoredEntry& entry, bool counted, std::vector<uint8_t>* data) {
  ChainWalk walk;
  if (entry.startSector == 0 && entry.sectorCount == 0) return walk;  // an empty file
  const ImageGeometry& g = *image.geometry;
  // Sectors are numbered from 1, so the bitmap needs one slot more than the image has sectors;
  // slot 0 stays unused.
  std::vector<bool> visited(static_cast<size_t>(g.sectors) + 1);
  // The directory's count only sizes the buffers, capped at the image's sectors so that a wild
  // count reserves no more. The links decide the length, and a differing count is not damage here.
  const size_t expected = std::min<size_t>(entry.sectorCount, static_cast<size_t>(g.sectors));
  walk.sectors.reserve(expected);
  walk.fileNumbers.reserve(expected);
  for (uint32_t n = entry.startSector;;) {
    // Captures n by reference, so the sector reported is the one being looked at. The sectors
    // followed before it stay in the result.
    auto stop = [&](ExtractSkip why) {
      walk.damage = why;
      walk.damageSector = static_cast<uint16_t>(n);
      return walk;
    };
    // A link of 0 ends the walk below, so 0 arrives here only as a start sector with a nonzero
    // count. This test must stay ahead of visited[n], which it keeps in range.
    if (n == 0 || n > static_cast<uint32_t>(g.sectors)) return stop(ExtractSkip::kSectorOutOfRange);
    if (visited[n]) return stop(ExtractSkip::kChainLoops);
    visited[n] = true;
    const uint8_t* sector = image.Sector(n);
    if (sector == nullptr) return stop(ExtractSkip::kImageTooShort);
    SectorLink link = ReadLink(sector, g.sectorSize, entry.flags);
    // Tested before the copy below, which takes link.count bytes from the sector. Without
    // `counted` the sum in walk.bytes has no such bound.
    if (counted && link.count > g.dataBytes) return stop(ExtractSkip::kCountTooLarge);
    walk.sectors.push_back(static_cast<uint16_t>(n));
    walk.fileNumbers.push_back(link.fileNumber);
    walk.bytes += link.count;
    if (data) data->insert(data->end(), sector, sector + link.count);
    n = link.next;
    if (n == 0) return walk;
  }
}

}  // namespace

ChainWalk WalkChain(const LoadedImage& image, const StoredEntry& entry, std::vector<uint8_t>* data) {
  return Follow(image, entry, true, data);
}

ChainWalk WalkSectors(const LoadedImage& image, const StoredEntry& entry) {
  if (entry.kind == EntryKind::kFile) return WalkChain(image, entry);
  if (entry.kind != EntryKind::kSubdirectory) return Follow(image, entry, false, nullptr);
  ChainWalk walk;
  // The sum is made in 32 bits, so a start of 65530 ends at 65538 instead of wrapping. With 720
  // sectors and a start of 716, sectors 716 to 720 are kept and 721 is reported.
  for (uint32_t s = entry.startSector; s < entry.startSector + uint32_t{kSubdirectorySectors}; ++s) {
    if (s == 0 || s > static_cast<uint32_t>(image.geometry->sectors)) {
      walk.damage = ExtractSkip::kSectorOutOfRange;
      walk.damageSector = static_cast<uint16_t>(s);
      return walk;
    }
    walk.sectors.push_back(static_cast<uint16_t>(s));
    // A placeholder, so that fileNumbers keeps one element for each sector.
    walk.fileNumbers.push_back(0xFF);
  }
  return walk;
}

std::string DamageWords(ExtractSkip damage, uint16_t sector) {
  std::string at = std::to_string(sector);
  switch (damage) {
    case ExtractSkip::kChainLoops: return "the sector chain loops at sector " + at;
    case ExtractSkip::kSectorOutOfRange: return "the sector chain names sector " + at + ", which is not in the image";
    case ExtractSkip::kCountTooLarge: return "sector " + at + " holds a byte count larger than its data area";
    case ExtractSkip::kImageTooShort: return "sector " + at + " lies past the end of the image";
    default: return "damaged";
  }
}

std::string SubdirectoryFaultWords(const LoadedImage& image, size_t k) {
  const uint32_t first = image.files[k].startSector;
  const std::string sectors = "its sectors " + std::to_string(first) + " to " + std::to_string(first + kSubdirectorySectors - 1);
  // An entry without a recorded fault gets an empty string.
  for (const FaultySubdirectory& f : image.faults) {
    if (f.entry != k) continue;
    if (f.fault == DirectoryFault::kLoop) return sectors + " are those of a directory read already";
    return sectors + " are not all data sectors";
  }
  return {};
}

}  // namespace orbis
