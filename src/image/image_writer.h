// The image writer: a new ATR image of one density holding PC files of the current directory,
// in the order given, byte for byte in a layout of atr_format.h: this program's (LayoutOf), or
// one other tools read as their own (CommonLayoutOf: DOS 2.5's second VTOC and 0x03 flags there). The image is written through
// the DOS services to a temporary file that replaces an older file of its name only when complete;
// a refusal writes nothing and a failure abandons the image, so an older image stays as it was.
//
// Sectors 1 to 3 hold the 0x5A fill.
// Refused before anything is written: no file, more than 64 files, more data sectors than the
// density's chains can reach (an empty file is stored as one sector of count 0, and counts as
// one), or a file that is the image itself. A file whose length differs from its recorded size,
// or of another time than the one listed, or any DOS failure, stops the writing with the DOS code
// (or kDosSizeChanged, kDosTimeChanged) and the file.
// Nothing is allocated while writing: one sector buffer, zero fill in fixed blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "image/atr_format.h"
#include "image/image_progress.h"

namespace orbis {

struct ImageSource {
  std::string name;     // padded form as listed, e.g. "GAME    .COM"
  int32_t size = 0;     // bytes, as recorded when the file was listed
  uint32_t time = 0;    // packed DOS time as listed; when set, a file opened with another time
                        // is another file (or an older one changed) and is not read
  // For the command-line tool:
  std::string hostPath = {};                // when set, the file is read from this host path
  const std::vector<uint8_t>* bytes = nullptr;  // when set, these are the file's `size` bytes
  std::string entryName = {};               // 11 characters: the directory name as it is (an entry
                                            // kept when an image is rewritten); else made from name
  uint8_t flags = kWrittenFlags;            // the directory entry's flags
};

enum class WriteStatus : uint8_t { kWritten, kRefused, kFailed };
enum class WriteRefusal : uint8_t { kNone, kNoFiles, kTooManyFiles, kTooBig, kFileIsImage };

// Not DOS codes: the file's length is not the size recorded for it; the file opened under its
// name has another time than the one listed.
constexpr int kDosSizeChanged = -1;
constexpr int kDosTimeChanged = -2;

struct WriteResult {
  WriteStatus status = WriteStatus::kWritten;
  WriteRefusal refusal = WriteRefusal::kNone;
  int dosError = 0;       // kFailed: the DOS code, kDosSizeChanged or kDosTimeChanged
  int file = -1;          // index into the sources of the file concerned; -1 = the image
  uint32_t sectorsUsed = 0;  // data sectors the files take (empty files one each)
  std::string message;    // what happened, in capitals, naming the file
};

// Data sectors `source` takes in `layout`: its sector count, or 1 for an empty file.
uint32_t StoredSectors(const DensityLayout& layout, const ImageSource& source);
// The 11 directory characters of a PC name (padded or not): base to 8, extension to 3, no dot.
void DirectoryNameOf(std::string_view pcName, char out[11]);
// The checks that come before writing; status kWritten when the selection may be written.
WriteResult CheckSelection(const DensityLayout& layout, std::string_view imageName, const std::vector<ImageSource>& files);
// The limits of an image alone: at most 64 files, within the sectors a chain can reach.
WriteResult CheckCapacity(const DensityLayout& layout, const std::vector<ImageSource>& files);

WriteResult WriteImage(Dos& dos, Density density, std::string_view imageName,
                       const std::vector<ImageSource>& filesInSelectionOrder, ImageProgress& progress);
// The same in any layout written (LayoutOf, CommonLayoutOf).
WriteResult WriteImage(Dos& dos, const DensityLayout& layout, std::string_view imageName,
                       const std::vector<ImageSource>& filesInSelectionOrder, ImageProgress& progress);
// Writes the image bound to `image` (for a tool: FileAssignHostPath), refusing only what
// CheckCapacity refuses: no files make an empty image, and the caller has made sure that no file
// is the image itself.
WriteResult WriteImageAt(Dos& dos, const DensityLayout& layout, const DiskFile& image,
                         const std::vector<ImageSource>& filesInOrder, ImageProgress& progress);
// Writes `bytes` whole as the image bound to `image`, through a temporary file as every image is
// written; 0, or the DOS code of the failure (the older file stays as it was).
int WriteImageBytes(Dos& dos, const DiskFile& image, const std::vector<uint8_t>& bytes);

}  // namespace orbis
