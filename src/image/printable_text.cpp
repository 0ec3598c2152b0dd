// The two conversions to printable UTF-8, one character at a time, and the output character set
// the locale asks for.
#include "image/printable_text.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "dos/host_cp437.h"

namespace orbis {
namespace {

OutputCharset outputCharset = OutputCharset::kUtf8;

bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendShown(std::string& out, char32_t c, OutputCharset charset) {
  bool hidden = IsControlCharacter(c) || c == U'\uFFFD' || (charset == OutputCharset::kAscii && c >= 0x80);
  host::AppendUtf8(out, hidden ? U'?' : c);
}

bool IsUtf8Name(const char* codeset) {
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// The name of the locale the environment gives the character classes: LC_ALL, else LC_CTYPE,
// else LANG; "" for none.
std::string CtypeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// Whether a locale name says UTF-8 in its codeset part ("en_US.UTF-8", "C.utf8@euro").
bool NamesUtf8(const std::string& locale) {
  size_t dot = locale.find('.');
  if (dot == std::string::npos) return false;
  return IsUtf8Name(locale.substr(dot + 1, locale.find('@', dot) - dot - 1).c_str());
}

}  // namespace

bool IsControlCharacter(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || IsBidiControl(c);
}

void SetOutputCharset(OutputCharset charset) { outputCharset = charset; }
OutputCharset CurrentOutputCharset() { return outputCharset; }

OutputCharset LocaleOutputCharset() {
  // A name that says its character set, and the C locale, are answered without loading a locale
  // (which costs a short command some 40 microseconds); the system is asked about the others. A
  // locale the system does not have counts by its name.
  const std::string name = CtypeLocaleName();
  if (NamesUtf8(name)) return OutputCharset::kUtf8;
  if (name.empty() || name == "C" || name == "POSIX") return OutputCharset::kAscii;
  bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr && IsUtf8Name(nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, "C");  // everything stays as the program was written for
  return utf8 ? OutputCharset::kUtf8 : OutputCharset::kAscii;
}

std::string PrintableCp437(std::string_view cp437) { return PrintableCp437(cp437, outputCharset); }

std::string PrintableCp437(std::string_view cp437, OutputCharset charset) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) AppendShown(out, host::Cp437ToUnicode(static_cast<uint8_t>(ch)), charset);
  return out;
}

std::string PrintableHost(std::string_view utf8) { return PrintableHost(utf8, outputCharset); }

std::string PrintableHost(std::string_view utf8, OutputCharset charset) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t c : host::DecodeUtf8(utf8)) AppendShown(out, c, charset);
  return out;
}

std::string PrintableSystemError(int err) {
  std::string words = PrintableHost(std::strerror(err));
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] - 'A' + 'a');
  return words;
}

}  // namespace orbis
