#include "platform/terminal_colours.h"

namespace orbis {

int PcToAnsiColour(int pcColour) {
  static constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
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
    // Bold carries the bright bit; left in the index, it would spill into the next background's
    // pairs.
    style.foreground = PcToAnsiColour(fg & 7);
    style.background = PcToAnsiColour(bg);
    style.bold = (fg & 8) != 0;
  } else {
    style.bold = (fg & 8) != 0;
    style.reverse = bg != 0;
  }
  return style;
}

int ColourPairOf(const TerminalStyle& style, int colours) {
  if (style.foreground < 0 || style.background < 0) return 0;
  return 1 + style.background * (colours >= 16 ? 16 : 8) + style.foreground;
}

}  // namespace orbis
