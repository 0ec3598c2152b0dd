// Which entries of an image a NAME argument stands for. Three forms:
//   README.TXT, readme.txt   the name list shows (and extract writes), in any case; a name that
//                            ends in "." is read without it ("#3." is the entry named #3); inside
//                            a sub-directory with its path, GAMES>PAC.COM
//   "BAD?NAME.TX?"           the stored form in quotes, exactly as list prints it for a name DOS
//                            would not take (? stands for what cannot be printed); any entry's
//                            stored form, with its fill blanks, may be given so
//   #3                       the third entry list shows, counted from 1
// The entries are those list shows (every one of LoadedImage::files), in their order.
#pragma once

#include <string>
#include <vector>

#include "image/loaded_image.h"

namespace orbis::tool {

// The places in image.files that `arg` stands for (all the entries of that name; several may share
// one); empty with `why` set when none, or when a quoted form fits more than one entry.
std::vector<size_t> EntriesNamed(const LoadedImage& image, const std::string& arg, std::string& why);
// The entries whose path (ExtractPath) a NAME argument gives, in any case: the name form alone.
std::vector<size_t> EntriesAtPath(const LoadedImage& image, const std::string& arg);
// The extract names of image.files[k] and of the sub-directories that hold it, joined by ">"
// ("GAMES>PAC.COM"), in code page 437: what a NAME argument is matched with; empty when one of
// them DOS would not take.
std::string ExtractPath(const LoadedImage& image, size_t k);

}  // namespace orbis::tool
