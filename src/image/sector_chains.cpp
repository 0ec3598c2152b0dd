// The chain walk: a bitmap of the sectors followed, one link read per sector.
#include "image/sector_chains.h"

namespace orbis {

// The entry's sectorCount serves only to recognise an empty file; a count that disagrees with the
// links does not stop the walk.
ChainWalk WalkChain(const LoadedImage& image, const StoredEntry& entry, std::vector<uint8_t>* data) {
  ChainWalk walk;
  if (entry.startSector == 0 && entry.sectorCount == 0) return walk;  // an empty file
  const ImageGeometry& g = *image.geometry;
  // Sectors count from 1 and n is the index itself, so a 720-sector layout needs 721 slots.
  std::vector<bool> visited(static_cast<size_t>(g.sectors) + 1);
  for (uint32_t n = entry.startSector;;) {
    auto stop = [&](ExtractSkip why) {
      walk.damage = why;
      walk.damageSector = static_cast<uint16_t>(n);
      return walk;
    };
    // This test must come before visited[n], which would otherwise be indexed past its end. A 0
    // can only be the start sector here, since a link of 0 returns below.
    if (n == 0 || n > static_cast<uint32_t>(g.sectors)) return stop(ExtractSkip::kSectorOutOfRange);
    // Each pass marks a new sector, so even a damaged chain ends after at most g.sectors passes.
    if (visited[n]) return stop(ExtractSkip::kChainLoops);
    visited[n] = true;
    const uint8_t* sector = image.Sector(n);
    if (sector == nullptr) return stop(ExtractSkip::kImageTooShort);
    SectorLink link = ReadLink(sector, g.sectorSize, entry.flags);
    if (link.count > g.dataBytes) return stop(ExtractSkip::kCountTooLarge);
    // Recorded only after every test has passed: on damage the walk, and data, keep what came from
    // the sectors before the bad one.
    walk.sectors.push_back(static_cast<uint16_t>(n));
    walk.fileNumbers.push_back(link.fileNumber);
    walk.bytes += link.count;
    if (data) data->insert(data->end(), sector, sector + link.count);
    n = link.next;
    if (n == 0) return walk;
  }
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

}  // namespace orbis
