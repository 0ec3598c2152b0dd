// Running orbisdisk-image's commands inside a test: the status and both streams, and the check
// that what it printed can do nothing to a terminal.
#pragma once

#include <string>
#include <vector>

#include "tool/image_tool.h"

namespace orbis::testing {

struct ToolRun {
  int status = 0;
  std::string out, err;
};

// Only ASCII: what the program prints where the locale's character set is not UTF-8.
inline bool AsciiOnly(const std::string& s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

inline ToolRun RunTool(const std::vector<std::string>& args) {
  ToolText out, err;
  ToolRun r;
  r.status = RunImageTool(args, out, err);
  r.out = out.Collected();
  r.err = err.Collected();
  return r;
}

// Valid UTF-8 with no control character but newline: nothing below U+0020, no U+007F, nothing from
// U+0080 to U+009F, and no bidirectional control (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069).
inline bool PrintableUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return false;
    unsigned c = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((t & 0xC0) != 0x80) return false;
      c = c << 6 | (t & 0x3Fu);
    }
    bool overlong = (extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if ((c < 0x20 && c != '\n') || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return false;
    if (c == 0x61C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
      return false;
    i += 1 + static_cast<size_t>(extra);
  }
  return true;
}

}  // namespace orbis::testing
