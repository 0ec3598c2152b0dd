// The extractor: copies Atari files out of an image into PC files of the current directory (or
// wherever an ExtractTarget puts them) by following each file's chain of data sectors from its
// start sector. The image is read once, whole, and every file is followed in memory (the chain
// rules of sector_chains.h) and handed over whole, to be written with one write through a
// temporary file that replaces an older file of its name only when complete. Output name: the
// entry's 11 name characters with a dot after the 8th (NUL bytes are fill like blanks); the DOS
// services take the blanks as fill.
//
// Images are untrusted. A chain that comes back to a sector it has followed, a start or next
// sector of 0 or past the last sector of the image, a count larger than the data area (125 or 253
// bytes), an image that ends early, or an output name DOS cannot take (empty, "." or "..",
// forbidden characters) or that names the image itself skips that file (nothing is written for
// it, an older file of the name stays) with a report naming it; the other files are still
// extracted. A name is checked before the chain, the chain before anything is written. An entry
// of 0 sectors starting at sector 0 is an empty file. An image that cannot be read, or a PC file
// that cannot be written (disk full...), ends the whole extraction (fatal).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "image/atr_format.h"
#include "image/image_catalogue.h"
#include "image/image_progress.h"
#include "image/loaded_image.h"

namespace orbis {

enum class ExtractSkip : uint8_t {
  kNone,           // extracted
  kBadName,        // the output name is empty, "." / "..", or holds a character DOS forbids
  kNameRefused,    // DOS would not create the output file (dosError says why)
  kChainLoops,     // the chain comes back to a sector it has followed
  kSectorOutOfRange,  // a start or next sector of 0 or past the last sector of the image
  kCountTooLarge,  // a sector's count is larger than its data area
  kImageTooShort,  // a sector lies past the end of the image file
  kIsTheImage,     // the output name is the image being read
};

struct ExtractedFile {
  std::string outputName;  // padded 8.3 form, 12 characters ("F1      .BIN")
  std::string dosName;     // as DOS takes it ("F1.BIN"; may be empty for a bad name)
  ExtractSkip skip = ExtractSkip::kNone;
  uint16_t sector = 0;     // the sector where the damage was found
  int dosError = 0;
  uint32_t bytes = 0;      // bytes written (extracted files)
  bool Extracted() const { return skip == ExtractSkip::kNone; }
};

struct ExtractResult {
  bool fatal = false;      // the extraction ended early
  int dosError = 0;        // fatal: the DOS code
  int fatalEntry = -1;     // fatal: the place in the selection of the file being written, or -1
                           // when the image could not be read
  std::string message;     // fatal: what happened, in capitals
  std::vector<ExtractedFile> files;  // one per entry handled, in selection order; a fatal failure
                                     // leaves out the entry it happened on and all after it
  int Skipped() const;
};

// Where extracted files go: each file is handed over whole, to be written under `dosName`.
class ExtractTarget {
 public:
  virtual ~ExtractTarget() = default;
  enum class Outcome : uint8_t {
    kWritten,
    kIsTheImage,   // the file of that name is the image being read: nothing written
    kNameRefused,  // no file of that name can be made (dosError says why): nothing written
    kFailed,       // the device failed (dosError): nothing written, the extraction ends
  };
  // Writes the `n` bytes of `data` as the PC file for `dosName` (capitals, 8.3 with the dot);
  // `image` is the image being read, open. dosError gets the DOS code of a refusal or a failure.
  virtual Outcome Write(Dos& dos, const DiskFile& image, const std::string& dosName, const uint8_t* data, size_t n,
                        int& dosError) = 0;
};

// The PC files of the current directory, named as the DOS services resolve names (the short name
// of a listed file stands for it), written through them.
class CurrentDirectoryTarget final : public ExtractTarget {
 public:
  Outcome Write(Dos& dos, const DiskFile& image, const std::string& dosName, const uint8_t* data, size_t n,
                int& dosError) override;
};

// The padded output name of an entry: 8 name characters, ".", 3 extension characters; NULs become
// blanks.
std::string OutputNameOf(const char name[11]);
// The name DOS takes for a padded output name: blanks removed, a dot without an extension
// dropped, capitals; empty when the name is not one DOS allows.
std::string DosOutputName(std::string_view outputName);

// One entry's file, by the rules above: its names, and its bytes into `data` (emptied first)
// followed in `image` (the image file read whole: its geometry and bytes; its directory tree is
// not needed), or why it is skipped (kBadName, or the damage of its chain). Nothing is written.
ExtractedFile ReadEntryFile(const LoadedImage& image, const AtariEntry& entry, std::vector<uint8_t>& data);
// The same for an entry of the image's own directory tree (LoadedImage::files).
ExtractedFile ReadEntryFile(const LoadedImage& image, const StoredEntry& entry, std::vector<uint8_t>& data);

// imageName: the image in the current directory.
ExtractResult ExtractEntries(Dos& dos, std::string_view imageName, Density density,
                             const std::vector<const AtariEntry*>& entriesInSelectionOrder, ImageProgress& progress);
// image: bound by the caller (FileAssign, or FileAssignHostPath for a path given to a tool), closed.
ExtractResult ExtractEntries(Dos& dos, const DiskFile& image, Density density,
                             const std::vector<const AtariEntry*>& entriesInSelectionOrder, ImageProgress& progress);
// The same for an image in any layout read (atr_format.h), into the files `target` writes. The
// links of an entry flagged kLongLinkFlag are 16 bits wide. The image is read with one read.
ExtractResult ExtractEntries(Dos& dos, const DiskFile& image, const ImageGeometry& geometry,
                             const std::vector<const AtariEntry*>& entriesInSelectionOrder, ImageProgress& progress,
                             ExtractTarget& target);
// The same from an image read whole already (`image`), whose file `imageFile` is open: no output
// replaces it.
ExtractResult ExtractEntries(Dos& dos, const LoadedImage& image, const DiskFile& imageFile,
                             const std::vector<const AtariEntry*>& entriesInSelectionOrder, ImageProgress& progress,
                             ExtractTarget& target);

}  // namespace orbis
