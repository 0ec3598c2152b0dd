/*
 * Converts names between code page 437 and UTF-8, with Unicode code points as the step between,
 * and raises single code page bytes to upper case. Towards UTF-8, each byte becomes a code point
 * that AppendUtf8 encodes; the other way, DecodeUtf8 yields the code points, which are mapped back
 * one at a time until one has no byte. Both ways, values below 0x80 pass straight through and the
 * rest go to the functions of the same name in the outer namespace.
 */
#include "dos/host_cp437.h"

#include "dos/cp437.h"

namespace orbis::host {
namespace {

// Upper case of 0x80 to 0xA7 (0 = unchanged).
constexpr uint8_t kUpperHigh[0x28] = {
    0,    0x9A, 0x90, 'A',  0x8E, 'A',  0x8F, 0x80,  // 80: C u e a a a a c
    'E',  'E',  'E',  'I',  'I',  'I',  0,    0,     // 88
    0,    0x92, 0,    'O',  0x99, 'O',  'U',  'U',   // 90
    'Y',  0,    0,    0,    0,    0,    0,    0,     // 98
    'A',  'I',  'O',  'U',  0xA5, 0,    0,    0,     // A0
};

}  // namespace

// In names the bytes below 0x80 are ASCII itself, not the screen's pictures of control bytes.
char32_t Cp437ToUnicode(uint8_t byte) { return byte < 0x80 ? byte : orbis::Cp437ToUnicode(byte); }

int UnicodeToCp437(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  return orbis::UnicodeToCp437(c);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 gives 0xC3 here and 0xA9 on the next line.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(ch)));
  return out;
}

bool Utf8ToCp437(std::string_view utf8, std::string& cp437) {
  cp437.clear();
  for (char32_t c : DecodeUtf8(utf8)) {
    int b = UnicodeToCp437(c);
    // U+FFFD is the decoder's mark for malformed input, so a genuine one in the text is refused
    // too. On failure cp437 keeps the characters converted so far.
    if (b < 0 || c == U'\uFFFD') return false;
    cp437 += static_cast<char>(b);
  }
  return true;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    // The lead byte's high bits tell how many continuation bytes follow; -1 marks a stray
    // continuation byte or 0xF8 and above.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= s.size()) {
        ok = false;
        break;
      }
      uint8_t t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms and surrogates are not well formed.
    if (ok && ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) ||
               c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
      ok = false;
    if (ok) {
      out += c;
      i += 1 + extra;
    } else {
      // Stepping one byte only lets decoding resume inside a broken sequence: 0xE2 0x41 gives
      // U+FFFD, then 'A'.
      out += U'\uFFFD';
      i += 1;
    }
  }
  return out;
}

uint8_t Cp437Upper(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return byte - 32;
  // 0x82 becomes 0x90, while 0x98 and above 0xA4 have a zero entry or none and fall through
  // unchanged.
  if (byte >= 0x80 && byte < 0xA8 && kUpperHigh[byte - 0x80] != 0) return kUpperHigh[byte - 0x80];
  return byte;
}

}  // namespace orbis::host
