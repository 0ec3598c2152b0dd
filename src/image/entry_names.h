// The names of directory entries as the reports of the check, the editor and the command-line tool
// print them: the name that extraction writes (the 11 stored characters with a dot after the 8th, fill taken out, as DOS
// takes it), or for a name DOS would not take, the stored form in quotes.
#pragma once

#include <cstdint>
#include <string>

#include "image/loaded_image.h"

namespace orbis {

// The name extraction writes, in code page 437 ("F0.BIN", "README"); empty when DOS would not
// take it (it cannot be extracted). NUL bytes are fill, like blanks.
std::string ExtractName(const char stored[11]);
// The name to print: the extract name, or the stored form "NAME    .EXT" in quotes; UTF-8 with
// nothing a terminal could act on (printable_text.h).
std::string PrintedEntryName(const char stored[11]);
// The printed names of image.files[k] and of the sub-directories that hold it, outermost first,
// joined by ">" as MyDOS writes a path: "SUB>INNER.TXT".
std::string PrintedEntryPath(const LoadedImage& image, size_t k);
// Where an entry is, for one that has no name to go by: "directory entry 5" of the main directory
// (`directory` -1), "directory entry 5 of SUB" of the sub-directory image.files[directory].
std::string PrintedEntryPlace(const LoadedImage& image, int directory, int index);
// The flags byte of an entry as reports print it: "0x43".
std::string PrintedFlags(uint8_t flags);

}  // namespace orbis
