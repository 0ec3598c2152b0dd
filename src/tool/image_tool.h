// orbisdisk-image, the command-line face of the image engine, for scripts:
//   create [-f] [-d single|enhanced|double] IMAGE FILE...   a new image of files from anywhere
//   add IMAGE FILE...  /  delete IMAGE NAME...         an image rewritten whole
//   list [--json] IMAGE                                density, VTOC counts, one line per entry
//   extract IMAGE [-C DIR] [NAME...]                   all entries, or the named ones
//   check IMAGE                                        every problem against the layout
// FILEs are stored under the short names orbisdisk shows for them; the same selection limits apply
// as when marking files by hand. Status: 0 done, 1 refused, a problem found, a file not
// extracted or the output not written, 2 wrong usage. The commands are in tool_*.cpp.
#pragma once

#include <string>
#include <vector>

#include "tool/tool_text.h"

namespace orbis {

// args: the words after the program name. Messages go to err, listings and summaries to out; out
// is flushed at the end, and a failure to write it is reported on err (status 1).
int RunImageTool(const std::vector<std::string>& args, ToolText& out, ToolText& err);
// Whether `args` ask for --help or --version, which print plain ASCII and write no file: nothing
// needs setting up for them (no signal handlers, no look at the locale).
bool AnswersAtOnce(const std::vector<std::string>& args);

}  // namespace orbis
