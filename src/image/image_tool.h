// orbisdisk-image, the command-line face of the image engine, for scripts:
//   create [-d single|enhanced|double] IMAGE FILE...   a new image of files from anywhere
//   add IMAGE FILE...  /  delete IMAGE NAME...         an image rewritten whole
//   list [--json] IMAGE                                density, VTOC counts, one line per entry
//   extract IMAGE [-C DIR] [NAME...]                   all entries, or the named ones
//   check IMAGE                                        every problem against the layout
// FILEs are stored under the short names orbisdisk shows for them; the same selection limits apply
// as when marking files by hand. Status: 0 done, 1 refused, a problem found or a file not
// extracted, 2 wrong usage. The commands are in tool_*.cpp.
#pragma once

#include <string>
#include <vector>

#include "image/tool_text.h"

namespace orbis {

// args: the words after the program name. Messages go to err, listings and summaries to out.
int RunImageTool(const std::vector<std::string>& args, ToolText& out, ToolText& err);

}  // namespace orbis
