// PC text attributes on a terminal. The attribute byte is background x 16 + foreground, bit 7
// blink. The eight PC colours run blue-green-red in their bits, the ANSI ones red-green-blue, so
// PC 1 blue is ANSI 4, PC 3 cyan ANSI 6, PC 4 red ANSI 1, PC 6 brown ANSI 3; PC 8-15 are the
// bright ones (ANSI 8-15). A terminal with 16 colours or more shows every foreground; with 8 a
// bright foreground is its normal colour in bold; with fewer the cell is plain, in reverse video
// where the background is not black. Blink is the terminal's blink.
#pragma once

#include <cstdint>

namespace orbis {

// ANSI colour index (0-15) of a PC colour (0-15).
int PcToAnsiColour(int pcColour);

struct TerminalStyle {
  int foreground = -1;  // ANSI index, -1 when the terminal has no colours
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// How an attribute looks on a terminal with `colours` colours.
TerminalStyle StyleOfAttribute(uint8_t attribute, int colours);

// The colour pair that holds a style's two colours. 16 colours: 1 + background x 16 + foreground
// (pairs 1-128). 8 colours: background x 8 + foreground, so that the 64 combinations fit the 64
// pairs such terminals have, with white on black, the default colours, as pair 0 and black on
// black in its place (pair 7). 0 when the terminal has no colours.
int ColourPairOf(const TerminalStyle& style, int colours);
// The colours pair n stands for (the inverse of ColourPairOf), for setting the pairs up.
void ColoursOfPair(int pair, int colours, int& foreground, int& background);

}  // namespace orbis
