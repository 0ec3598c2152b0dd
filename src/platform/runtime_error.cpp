#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/exit_chain.h"

namespace orbis {

void RunTimeError(int code, std::string_view where, std::string_view hostFile, std::string_view systemText) {
  RunExitProcedures();  // the terminal is given back before anything is written
  std::fprintf(stderr, "Runtime error %03d at %.*s.\n", code, static_cast<int>(where.size()), where.data());
  if (!hostFile.empty() && !systemText.empty())
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(hostFile.size()), hostFile.data(),
                 static_cast<int>(systemText.size()), systemText.data());
  else if (!hostFile.empty() || !systemText.empty())
    std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(hostFile.size()), hostFile.data(),
                 static_cast<int>(systemText.size()), systemText.data());
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace orbis
