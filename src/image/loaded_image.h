// An image file read whole into memory, for the command-line tool: its geometry, its VTOC and the
// entries of its directory tree. The entries of the main directory that hold files are the ones
// the catalogue reader lists (the same records, the same flags, in the same order); their names
// stay as stored (NUL fill and all). MyDOS sub-directories are read too, each once (a
// sub-directory whose sectors are a directory already read, or lie outside the data sectors, is a
// fault and is not read), and every entry in use that is neither a file nor a sub-directory is
// kept apart, so that nothing in use goes unseen. The file is read with one open and one read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "image/atr_format.h"

namespace orbis {

struct StoredEntry {
  int index = 0;            // 0 to 63: the entry's place in its directory, the file number its
                            // sectors carry; -1 for an entry in the unused half of a double-density
                            // directory sector
  int parent = -1;          // the sub-directory that holds it (an index into LoadedImage::files),
                            // or -1 for the main directory
  EntryKind kind = EntryKind::kFile;
  uint8_t flags = 0;
  uint16_t sectorCount = 0;
  uint16_t startSector = 0;
  char name[11] = {};       // as stored
  uint32_t offset = 0;      // where its 16 bytes are in the image file
};

// A sub-directory that is not read.
enum class DirectoryFault : uint8_t {
  kNotDataSectors,  // its 8 sectors are not all data sectors of the image
  kLoop,            // its sectors are those of a directory read already (its own parent, say)
};
struct FaultySubdirectory {
  size_t entry = 0;  // in LoadedImage::files
  DirectoryFault fault = DirectoryFault::kNotDataSectors;
};

struct LoadedImage {
  const ImageGeometry* geometry = nullptr;
  FileSystemKind system = FileSystemKind::kMyDos;
  FileSystemSign sign = FileSystemSign::kDos;  // none: no file of it may be read
  std::vector<uint8_t> bytes;      // the whole file
  uint8_t vtoc[256] = {};          // as the catalogue reader copies it
  // The files and sub-directories, in directory order, each sub-directory followed by what it holds.
  std::vector<StoredEntry> files;
  std::vector<StoredEntry> others;             // entries in use that are neither (kOther)
  std::vector<FaultySubdirectory> faults;      // sub-directories not read
  // A 184,336-byte image is read in the placement whose chains fit all its files (this program's
  // first), else in the one that fits more of them (geometry tells which). Set when the two fit
  // as many and neither all: nothing read from its data sectors can be trusted then.
  bool placementUnclear = false;

  uint32_t TotalSectors() const { return VtocTotal(vtoc); }
  // Free sectors: the VTOC's count, with the second VTOC's on DOS 2.5.
  uint32_t FreeSectors() const;
  // The sector-size bytes from the start of sector n (as the extractor reads them: a 128-byte
  // boot sector of a 256-byte layout runs on into the next), or nullptr when n is 0 or they would
  // pass the end of the file.
  const uint8_t* Sector(uint32_t n) const;
  // The bytes of system sector S (359 to 368, and DOS 2.5's 1,024).
  const uint8_t* SystemSector(uint32_t s) const;
  // Whether sector s may hold file data on this image's file system: from sector 4 to the system
  // area, and from 369 to the last data sector (720, or 719 on DOS 2; on DOS 2.5 also 721 to
  // 1,023; on this program's enhanced density up to 1,024, the last a link can name).
  bool IsDataSector(uint32_t s) const;
  // Whether the VTOC marks sector s free (on DOS 2.5 the second VTOC above 719).
  bool MarkedFree(uint32_t s) const;
  // Whether a fault keeps the sub-directory files[k] from being read.
  bool Faulty(size_t k) const;
  // Where entry `index` (0 to 63) of a directory is in the file: of the main directory for
  // `directory` -1, else of the sub-directory files[directory] (which must not be faulty).
  size_t EntryOffset(int directory, int index) const;
};

enum class LoadStatus : uint8_t {
  kLoaded,
  kNotAnImage,   // no layout has this file size
  kNoSignature,  // the header does not start with 0x96 0x02
  kUnreadable,   // the file could not be opened or read: dosError says why
};

struct LoadResult {
  LoadStatus status = LoadStatus::kLoaded;
  int dosError = 0;
};

// Reads the image bound to `file` (closed; a host path or a name), whose size is `size` bytes.
// Without `requireSignature` a file of an image's size is read whatever its header holds (the
// check reports it).
LoadResult LoadImage(Dos& dos, const DiskFile& file, int64_t size, LoadedImage& image, bool requireSignature = true);
// The same from the image file `file`, open for reading, which stays open.
LoadResult LoadOpenImage(Dos& dos, DiskFile& file, int64_t size, LoadedImage& image, bool requireSignature = true);
// The same from bytes already in memory (tests, fuzzing).
LoadResult LoadImageBytes(std::vector<uint8_t> bytes, LoadedImage& image, bool requireSignature = true);

}  // namespace orbis
