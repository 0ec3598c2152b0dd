// The two conversions to printable UTF-8, one character at a time.
#include "image/printable_text.h"

#include "platform/host_cp437.h"

namespace orbis {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

}  // namespace

std::string PrintableCp437(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) {
    char32_t c = host::Cp437ToUnicode(static_cast<uint8_t>(ch));
    host::AppendUtf8(out, IsControl(c) ? U'?' : c);
  }
  return out;
}

std::string PrintableHost(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t c : host::DecodeUtf8(utf8)) host::AppendUtf8(out, IsControl(c) || c == U'\uFFFD' ? U'?' : c);
  return out;
}

bool HostTextToCp437(std::string_view utf8, std::string& cp437) {
  cp437.clear();
  for (char32_t c : host::DecodeUtf8(utf8)) {
    int b = host::UnicodeToCp437(c);
    if (b < 0 || c == U'\uFFFD') return false;
    cp437 += static_cast<char>(b);
  }
  return true;
}

}  // namespace orbis
