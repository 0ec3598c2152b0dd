/*
 * Converts text between code page 437, Unicode and UTF-8, and folds code page bytes to capitals.
 * Bytes below 0x80 stand for the same code point; the upper half goes through one table, indexed
 * by byte in one direction and searched by code point in the other. Encoding to UTF-8 joins the
 * table look-up with a general encoder, while decoding stops at code points, which are mapped to
 * bytes one at a time. Nothing here keeps state between calls.
 */
#include "platform/host_cp437.h"

namespace orbis::host {
namespace {

// Bytes 0x80 to 0xFF.
constexpr char16_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Upper case of 0x80 to 0xA7 (0 = unchanged).
constexpr uint8_t kUpperHigh[0x28] = {
    0,    0x9A, 0x90, 'A',  0x8E, 'A',  0x8F, 0x80,  // 80: C u e a a a a c
    'E',  'E',  'E',  'I',  'I',  'I',  0,    0,     // 88
    0,    0x92, 0,    'O',  0x99, 'O',  'U',  'U',   // 90
    'Y',  0,    0,    0,    0,    0,    0,    0,     // 98
    'A',  'I',  'O',  'U',  0xA5, 0,    0,    0,     // A0
};

// The lead byte carries the length and the top bits, each further byte six more bits: U+2592
// becomes E2 96 92. The table's code points need at most three bytes.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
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

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return byte < 0x80 ? byte : kHighHalf[byte - 0x80]; }

// Returns -1 for a character the code page lacks, so the result must be tested before it is
// narrowed to a byte. U+00C7 gives 0x80, but U+0080 gives -1.
int UnicodeToCp437(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (int i = 0; i < 128; ++i)
    if (kHighHalf[i] == c) return 0x80 + i;
  return -1;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(ch)));
  return out;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    // The count of continuation bytes the lead byte announces; -1 marks a byte that cannot start a
    // sequence, such as a stray continuation byte.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0;
    for (int k = 1; ok && k <= extra; ++k) {
      // The text ends inside the sequence.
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
      // Only one byte is passed over, so that a good character right after a broken lead byte
      // survives: E2 41 gives U+FFFD and then A, and a cut-off E2 96 gives U+FFFD twice.
      out += U'\uFFFD';
      i += 1;
    }
  }
  return out;
}

// Accented letters without a capital of their own in the code page fold to the plain letter: 0x82
// becomes 0x90, but 0x8A becomes E. A result folds to itself, which lets the spelling tables group
// bytes by their capital.
uint8_t Cp437Upper(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return byte - 32;
  if (byte >= 0x80 && byte < 0xA8 && kUpperHigh[byte - 0x80] != 0) return kUpperHigh[byte - 0x80];
  return byte;
}

}  // namespace orbis::host
