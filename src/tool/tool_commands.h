// The commands of orbisdisk-image. Each takes the whole argument list (args[0] is the command)
// and returns the exit status: 0 done, 1 refused or not all done, 2 wrong usage.
#pragma once

#include <string>
#include <vector>

#include "tool/tool_common.h"

namespace orbis::tool {

int CreateCommand(Io& io, const std::vector<std::string>& args);   // tool_write.cpp
int AddCommand(Io& io, const std::vector<std::string>& args);      // tool_write.cpp
int DeleteCommand(Io& io, const std::vector<std::string>& args);   // tool_write.cpp
int ListCommand(Io& io, const std::vector<std::string>& args);     // tool_list.cpp
int ExtractCommand(Io& io, const std::vector<std::string>& args);  // tool_extract.cpp
int CheckCommand(Io& io, const std::vector<std::string>& args);    // tool_check.cpp

// The usage text and the version on stdout; kDone.                   (image_tool.cpp)
int PrintHelp(Io& io);
int PrintVersion(Io& io);

}  // namespace orbis::tool
