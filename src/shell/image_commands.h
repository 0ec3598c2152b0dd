// The CREATE and EXTRACT commands of the shell over the image engine: their preconditions, the
// busy button, every step of the engine on the status line, and the result message.
//
// CreateImage writes ImageFileName in the current directory from the marked PC files in the
// order of their marks, in the density's layout (with CommonLayouts, the one other tools read). A selection the engine refuses (a file whose size changed since the scan,
// a marked file that is the image itself) is reported by name and nothing is written; any other
// failure (the image cannot be created, a full disk, a write-protected medium) ends the program
// with the run-time error report, the older image of that name left as it was.
//
// ExtractFiles first reads the shown image's catalogue again: when the image changed since the
// scan it extracts nothing and asks for R. Entries the engine skips (damaged chain, unsafe name,
// the image itself) are reported one by one and the others extracted; a device failure ends the
// program with the run-time error report.
//
// Both return false (nothing done) when nothing is marked or their button is not ready, after
// "NO FILES SELECTED". Marks and lists are left as they were; new files appear after R.
#pragma once

#include "image/atr_format.h"
#include "shell/program.h"

namespace orbis {

bool CreateImage(Program& program, Density density);
bool ExtractFiles(Program& program);

}  // namespace orbis
