// The in-place changes: the sectors every entry holds, the free sectors, the VTOC bits and counts.
#include "image/image_editor.h"

#include <algorithm>
#include <cstring>

#include "image/entry_names.h"
#include "image/sector_chains.h"

namespace orbis {
namespace {

// Changes a loaded image in memory, keeping to one order of calls: Prepare, then Delete for each
// dropped file, then Add, then Finish. Prepare fills held_, which together with data_ and the
// bitmap decides which sectors Add may take, so sectors freed by Delete can be used again. Entries
// and file data go straight into the image's bytes, but the main VTOC is changed only in the copy
// image_.vtoc. Until Finish recounts the free sectors and writes that copy back, the bytes hold
// the old VTOC.
void PutWord(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

// data_ takes its size from held_, so held_ must stay declared before it. Both have an unused
// element 0, to be indexed by sector number.
ImageEditor::ImageEditor(LoadedImage& image)
    : image_(image),
      held_(static_cast<size_t>(image.geometry->sectors) + 1),
      data_(held_.size()),
      longLinks_(image.geometry->layout == ImageLayout::kDriveEnhanced && image.system == FileSystemKind::kMyDos &&
                 image.vtoc[0] >= 3) {
  for (uint32_t s = 1; s < data_.size(); ++s) data_[s] = image.IsDataSector(s);
}

std::string ImageEditor::Prepare(const std::vector<bool>& dropping) {
  std::fill(held_.begin(), held_.end(), false);
  auto hold = [&](const ChainWalk& w) {
    for (uint16_t s : w.sectors) held_[s] = true;
  };
  for (size_t k = 0; k < image_.files.size(); ++k) {
    // Skipped before any test, so a damaged file does not prevent its own removal. A failure
    // further down leaves held_ only partly filled, and no change may follow it.
    if (k < dropping.size() && dropping[k]) continue;
    const StoredEntry& e = image_.files[k];
    const std::string who = PrintedEntryPath(image_, k);
    if (e.kind == EntryKind::kSubdirectory && image_.Faulty(k))
      return who + " is a sub-directory that cannot be read (" + SubdirectoryFaultWords(image_, k) + ")";
    ChainWalk w = WalkSectors(image_, e);
    if (w.Damaged()) return who + " is damaged (" + DamageWords(w.damage, w.damageSector) + ")";
    hold(w);
  }
  for (const StoredEntry& e : image_.others) {
    ChainWalk w = WalkSectors(image_, e);
    if (!w.Damaged()) {
      hold(w);
      continue;
    }
    return PrintedEntryPlace(image_, e.parent, e.index) + " (" + PrintedEntryName(e.name) + ", flags " +
           PrintedFlags(e.flags) + "): its sectors cannot be found (" + DamageWords(w.damage, w.damageSector) + ")";
  }
  return {};
}

// Prepare must have run with dropping[k] set; otherwise the file's own sectors count as held and
// none is freed. The element stays in image_.files, so the indexes of other files remain valid.
void ImageEditor::Delete(size_t k) {
  StoredEntry& e = image_.files[k];
  *Bytes(e.offset) = kFlagDeleted;
  e.flags = kFlagDeleted;
  e.kind = EntryKind::kDeleted;
  for (uint16_t s : WalkChain(image_, e).sectors)
    if (!held_[s] && data_[s]) SetFree(s, true);
}

// The minimum of one gives an empty file a sector, and Add a first sector for its entry. With 125
// data bytes to a sector, 251 bytes take 3.
uint32_t ImageEditor::SectorsFor(uint32_t size) const {
  return std::max<uint32_t>(SectorsForSize(LayoutOf(image_.geometry->density), size), 1);
}

// Counts what Add could really take, which may be less than the VTOC's own free count.
uint32_t ImageEditor::FreeSectors() const {
  uint32_t n = 0;
  for (uint32_t s = 1; s <= static_cast<uint32_t>(image_.geometry->sectors); ++s) n += Allocatable(s) ? 1 : 0;
  return n;
}

// A sector above kLinkLimit can be reached only by the 16-bit links, so without them it is passed
// over even if free.
bool ImageEditor::Allocatable(uint32_t s) const {
  return data_[s] && !held_[s] && (longLinks_ || s <= kLinkLimit) && image_.MarkedFree(s);
}

uint64_t ImageEditor::SectorOffset(uint32_t s) const { return ByteOfSector(*image_.geometry, s); }

// A set bit means free. On DOS 2.5, sectors below 48 have their bit in the main VTOC, those from
// 48 to 719 in both, and those from 720 in the second only: 720 falls in its byte 90 - 6 = 84.
// Both copies must change together, since CheckImage compares them.
void ImageEditor::SetFree(uint32_t s, bool free) {
  auto put = [free](uint8_t& byte, uint8_t mask) { byte = static_cast<uint8_t>(free ? byte | mask : byte & ~mask); };
  const bool dos25 = image_.system == FileSystemKind::kDos25;
  uint8_t* second = dos25 ? Bytes(SectorOffset(kSecondVtocSector)) : nullptr;
  if (dos25 && s > kDos2LastDataSector) {
    put(second[s / 8 - kSecondVtocFirstSector / 8], BitmapMask(s));
    return;
  }
  if (BitmapByte(s) >= static_cast<int>(sizeof image_.vtoc)) return;
  put(image_.vtoc[BitmapByte(s)], BitmapMask(s));
  if (dos25 && s >= kSecondVtocFirstSector) put(second[s / 8 - kSecondVtocFirstSector / 8], BitmapMask(s));
}

// With entries 0, 1 and 4 in use the new file gets 5, not 2. Gaps are filled only once the last
// entry of the directory is taken.
int ImageEditor::NewEntrySlot() const {
  auto kindAt = [&](int i) { return KindOfEntry(*image_.geometry, image_.bytes[image_.EntryOffset(-1, i)]); };
  auto unused = [&](int i) { return kindAt(i) == EntryKind::kFree || kindAt(i) == EntryKind::kDeleted; };
  int last = -1;
  for (int i = 0; i < kDirectoryEntries; ++i)
    if (!unused(i)) last = i;
  if (last + 1 < kDirectoryEntries) return last + 1;  // new files come after the others
  for (int i = 0; i < kDirectoryEntries; ++i)
    if (unused(i)) return i;
  return -1;
}

uint8_t ImageEditor::NewFileFlags(const std::vector<uint32_t>& sectors) const {
  if (longLinks_) return kWrittenFlags | kLongLinkFlag;
  // DOS 2.5 marks a file that reaches above sector 719 so that DOS 2 leaves it alone.
  if (image_.system == FileSystemKind::kDos25 && sectors.back() > kDos2LastDataSector) return 0x03;
  return kWrittenFlags;
}

AddOutcome ImageEditor::Add(const char name[11], const std::vector<uint8_t>& data) {
  const int slot = NewEntrySlot();
  if (slot < 0) return AddOutcome::kDirectoryFull;
  const uint32_t count = SectorsFor(static_cast<uint32_t>(data.size()));
  std::vector<uint32_t> sectors;
  for (uint32_t s = 1; s <= static_cast<uint32_t>(image_.geometry->sectors) && sectors.size() < count; ++s)
    if (Allocatable(s)) sectors.push_back(s);
  // Nothing has been written up to here, so a refused Add leaves the image as it was.
  if (sectors.size() < count) return AddOutcome::kNoSectors;
  const uint8_t flags = NewFileFlags(sectors);
  const int32_t sectorSize = image_.geometry->sectorSize;
  const size_t room = static_cast<size_t>(image_.geometry->dataBytes);
  for (size_t i = 0, at = 0; i < sectors.size(); ++i) {
    uint8_t* sector = Bytes(SectorOffset(sectors[i]));
    // Clears what an earlier file left, so the bytes after a short last part are zero.
    std::memset(sector, 0, static_cast<size_t>(sectorSize));
    const size_t n = std::min(room, data.size() - at);
    if (n > 0) std::memcpy(sector, data.data() + at, n);
    at += n;
    // A link of 0 ends the chain. With 125 bytes to a sector, 300 bytes are stored as 125, 125 and
    // 50, and the third sector links to 0.
    const uint32_t next = i + 1 < sectors.size() ? sectors[i + 1] : 0;
    PackLink(sector, sectorSize, flags, {static_cast<uint8_t>(slot), static_cast<uint16_t>(next), static_cast<uint8_t>(n)});
    held_[sectors[i]] = true;
    SetFree(sectors[i], false);
  }
  DirectoryEntry e{};
  e.flags = flags;
  e.sectorCount = static_cast<uint16_t>(count);
  e.startSector = static_cast<uint16_t>(sectors.front());
  std::memcpy(e.name, name, sizeof e.name);
  EncodeEntry(e, Bytes(image_.EntryOffset(-1, slot)));
  return AddOutcome::kAdded;
}

void ImageEditor::Finish() {
  const bool dos25 = image_.system == FileSystemKind::kDos25;
  uint32_t low = 0, high = 0;
  for (uint32_t s = 1; s <= static_cast<uint32_t>(image_.geometry->sectors); ++s) {
    // Only data sectors count, and DOS 2.5's are split at 719 between its two VTOCs.
    if (!data_[s] || !image_.MarkedFree(s)) continue;
    (dos25 && s > kDos2LastDataSector ? high : low) += 1;
  }
  // Must come before the copy into sector 360 below, or the old count would be written.
  PutWord(image_.vtoc + 3, low);
  if (dos25) PutWord(Bytes(SectorOffset(kSecondVtocSector)) + kSecondVtocFreeByte, high);
  std::memcpy(Bytes(SystemSectorByte(*image_.geometry, 360)), image_.vtoc, 128);
  // The bitmap runs on into sector 359 in this program's enhanced density and on MyDOS's 1,040
  // sectors; on DOS 2.5 sector 359 holds data.
  const bool twoSectors = image_.geometry->layout == ImageLayout::kEnhanced ||
                          (image_.geometry->layout == ImageLayout::kDriveEnhanced && !dos25 && image_.vtoc[0] >= 3);
  if (twoSectors) std::memcpy(Bytes(SystemSectorByte(*image_.geometry, 359)), image_.vtoc + 128, 128);
}

}  // namespace orbis
