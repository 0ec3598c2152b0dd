// orbisdisk-image, the command-line face of the image engine:
//   create [-d single|enhanced|double] IMAGE FILE...   pack files of the current directory
//   list IMAGE                                         density, VTOC counts, one line per entry
//   extract IMAGE [-C DIR] [NAME...]                   all entries, or the named ones
// Files are named as on the host or by their DOS short names; inside the program they are the
// padded 8.3 names the PC list shows, and the same selection limits apply as when marking files
// by hand. Status: 0 done, 1 refused or a file not extracted, 2 wrong usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orbis {

// args: the words after the program name. Messages go to err, listings and summaries to out.
int RunImageTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orbis
