// The check of an image against its layout: every problem found, one line each, and notes for
// what other tools write differently but soundly. Looked at: the size and the ATR header; the VTOC
// (its code, its total against the layout, its free count against its bitmap, and on DOS 2.5 the
// second VTOC); every directory entry of the main directory and of each MyDOS sub-directory
// (flags, names that cannot be extracted or that two entries of a directory share, entries that
// DOS would not read, sub-directories that cannot be read); every file's chain (a loop, a sector
// outside the image or outside the data area, a sector that another entry also holds, a byte
// count larger than the data area, a sector count or file number that disagrees with the entry);
// and the bitmap against the sectors the entries hold, each problem naming the entry with its
// path. Notes: a DOS 2 total of 707, VTOC bits past its bitmap, names padded with NUL bytes, an
// empty file at start sector 0, a header that counts 8-byte units. Nothing here touches a file.
#pragma once

#include <string>
#include <vector>

#include "image/loaded_image.h"

namespace orbis {

struct CheckFinding {
  bool problem = true;  // false: a note
  std::string text;     // one line, printable (names converted as printable_text.h does)
};

// The findings for an image loaded whole (LoadImage; the signature need not be there).
std::vector<CheckFinding> CheckImage(const LoadedImage& image);

}  // namespace orbis
