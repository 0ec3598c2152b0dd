// Changing an image read whole, in place, as DOS changes a diskette: a deleted file's entry gets
// the deleted flag and its sectors are marked free; an added file takes free sectors in
// ascending order and an entry of the main directory. Everything else stays byte for byte: the
// boot sectors, the other entries (sub-directories and what they hold, files left open, entries
// of flags no DOS here knows) with their sectors, the file system the VTOC tells (DOS 2's 707
// sectors, DOS 2.5's second VTOC, MyDOS's bitmap in sector 359) and the image's layout.
//
// Before any change, Prepare finds the sectors of every entry in use that stays; where they
// cannot all be found (a damaged chain, a sub-directory that is not read) nothing may be changed,
// since a free sector could be one of them. No sector that any entry holds is ever given to a new
// file, whatever the VTOC says. Finish writes the VTOC back with its free counts as its bitmap
// gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/loaded_image.h"

namespace orbis {

enum class AddOutcome : uint8_t { kAdded, kNoSectors, kDirectoryFull };

class ImageEditor {
 public:
  explicit ImageEditor(LoadedImage& image);

  // Finds the sectors of every entry in use but files[k] with dropping[k] set (`dropping` may be
  // shorter than files); "" when all are found, else why not, naming the entry ("SUB>A.BIN is
  // damaged (the sector chain loops at sector 9)").
  std::string Prepare(const std::vector<bool>& dropping);
  // Deletes the file files[k]: its sectors that no other entry holds are freed.
  void Delete(size_t k);
  // Sectors a new file of `size` bytes takes (one for an empty file), and those that can be had.
  uint32_t SectorsFor(uint32_t size) const;
  uint32_t FreeSectors() const;
  // Adds `data` as a file of the main directory, under the 11 stored characters `name`.
  AddOutcome Add(const char name[11], const std::vector<uint8_t>& data);
  // The VTOC, its free counts and on DOS 2.5 the second VTOC into the image's bytes.
  void Finish();

 private:
  bool Allocatable(uint32_t s) const;
  void SetFree(uint32_t s, bool free);
  int NewEntrySlot() const;
  uint8_t NewFileFlags(const std::vector<uint32_t>& sectors) const;
  uint8_t* Bytes(uint64_t offset) { return image_.bytes.data() + offset; }
  uint64_t SectorOffset(uint32_t s) const;

  LoadedImage& image_;
  std::vector<bool> held_;  // sectors an entry that stays holds (and those given to new files)
  std::vector<bool> data_;  // the data sectors of the image's file system (IsDataSector), by number
  bool longLinks_;          // new files' links are 16 bits wide
};

}  // namespace orbis
