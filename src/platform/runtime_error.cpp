#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/exit_chain.h"

namespace orbis {
namespace {

// A host name may hold any byte: control bytes are shown as \xNN so that none reaches the
// terminal as a control.
std::string Shown(std::string_view text) {
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

void RunTimeError(int code, std::string_view where, std::string_view hostFile, std::string_view systemText) {
  RunExitProcedures();  // the terminal is given back before anything is written
  std::fprintf(stderr, "Runtime error %03d at %s.\n", code, Shown(where).c_str());
  std::string detail = Shown(hostFile);
  if (!hostFile.empty() && !systemText.empty()) detail += ": ";
  detail += Shown(systemText);
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace orbis
