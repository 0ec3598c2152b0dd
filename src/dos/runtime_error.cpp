#include "dos/runtime_error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/dos_error_text.h"
#include "dos/exit_chain.h"
#include "dos/host_cp437.h"

namespace orbis {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// The length of the UTF-8 sequence that a lead byte starts (1 for anything else).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (char ch : bytes) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(ch));
    out += escaped;
  }
}

// A host name may hold any byte: control characters (C0, DEL and the C1 controls) and bytes that
// are not well-formed UTF-8 are shown as \xNN, so that none reaches the terminal as a control.
std::string Shown(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
    std::string_view one = text.substr(at, n);
    std::u32string decoded = host::DecodeUtf8(one);
    bool whole = decoded.size() == 1 && decoded[0] != U'\uFFFD';
    if (!whole) {  // a broken sequence: its first byte is shown, the rest looked at again
      one = text.substr(at, 1);
      n = 1;
    }
    if (whole && !IsControl(decoded[0])) out += one;
    else AppendEscaped(out, one);
    at += n;
  }
  return out;
}

}  // namespace

void RunTimeError(int code, std::string_view where, std::string_view hostFile, std::string_view systemText) {
  RunExitProcedures();  // the terminal is given back before anything is written
  std::fprintf(stderr, "Runtime error %03d at %s.\n", code, Shown(where).c_str());
  // What failed, in words: the system's own text, or the words of the DOS code.
  std::string words = systemText.empty() ? std::string(DosErrorWords(code)) : Shown(systemText);
  std::string detail = hostFile.empty() ? words : Shown(hostFile) + ": " + words;
  std::fprintf(stderr, "%s\n", detail.c_str());
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace orbis
