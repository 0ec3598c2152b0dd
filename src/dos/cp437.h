// Code page 437, the character set of the text screen, and how the terminal shows it.
// In a UTF-8 locale every byte shows its Unicode glyph (byte 0 a blank). Elsewhere the box lines
// use the terminal's line-drawing set (VT100 graphics letters) and the rest ASCII look-alikes.
// Typed characters go the other way: a Unicode code point becomes its code page 437 byte.
#pragma once

#include <cstdint>

namespace orbis {

// The Unicode glyph of a screen byte; byte 0 is a blank.
char32_t Cp437ToUnicode(uint8_t byte);

// How a screen byte looks without Unicode: `lineDrawing` is the VT100 graphics letter of the
// terminal's line-drawing set ('q' horizontal, 'x' vertical, 'l' 'k' 'm' 'j' corners, 't' 'u'
// 'w' 'v' tees, 'n' cross), or 0; `ascii` is the plain look-alike, used when lineDrawing is 0
// (and by a terminal without the set).
struct Cp437Fallback {
  char ascii;
  char lineDrawing;
};
Cp437Fallback Cp437ToFallback(uint8_t byte);

// The code page 437 byte of a typed character, or -1 when the code page has none. Control
// characters are not typed glyphs: only 0x20 and above are found.
int UnicodeToCp437(char32_t codePoint);

}  // namespace orbis
