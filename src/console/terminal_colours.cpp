/*
 * Turns a PC attribute byte into terminal colours and flags, and numbers colour combinations as
 * pairs and back. The colour count chooses both the style and the pair numbering, so one count
 * must be used throughout.
 */
#include "console/terminal_colours.h"

namespace orbis {

int PcToAnsiColour(int pcColour) {
  static constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The table swaps bits 0 and 2, and the brightness bit passes through: PC 12 gives 1 | 8 = 9.
  return kAnsiOfPc[pcColour & 7] | (pcColour & 8);
}

TerminalStyle StyleOfAttribute(uint8_t attribute, int colours) {
  TerminalStyle style;
  int fg = attribute & 0x0F;
  int bg = (attribute >> 4) & 0x07;
  style.blink = (attribute & 0x80) != 0;
  if (colours >= 16) {
    style.foreground = PcToAnsiColour(fg);
    style.background = PcToAnsiColour(bg);
  } else if (colours >= 8) {
    style.foreground = PcToAnsiColour(fg & 7);
    style.background = PcToAnsiColour(bg);
    style.bold = (fg & 8) != 0;
  } else {
    // The colours stay -1 here, which ColourPairOf turns into pair 0.
    style.bold = (fg & 8) != 0;
    style.reverse = bg != 0;
  }
  return style;
}

namespace {
constexpr int kWhiteOnBlack = 7;  // background 0 x 8 + foreground 7
}

int ColourPairOf(const TerminalStyle& style, int colours) {
  if (style.foreground < 0 || style.background < 0) return 0;
  if (colours >= 16) return 1 + style.background * 16 + style.foreground;
  int n = style.background * 8 + style.foreground;
  // With 8 colours, 0x1E has foreground 3 and background 4: pair 35.
  return n == kWhiteOnBlack ? 0 : n == 0 ? kWhiteOnBlack : n;
}

void ColoursOfPair(int pair, int colours, int& foreground, int& background) {
  if (colours >= 16) {
    foreground = (pair - 1) % 16;
    background = (pair - 1) / 16;
    return;
  }
  // Exchanging 0 and 7 again undoes ColourPairOf's swap.
  int n = pair == 0 ? kWhiteOnBlack : pair == kWhiteOnBlack ? 0 : pair;
  foreground = n % 8;
  background = n / 8;
}

}  // namespace orbis
