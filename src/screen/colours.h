// Every colour of the program, named by what it paints. A colour is a text attribute: background
// x 16 + foreground, bit 7 blink. Several roles share a value; each role is defined here once.
#pragma once

#include <cstdint>

namespace orbis::colours {

// The fixed screen.
constexpr uint8_t kScreenBackground = 0x72;   // green on light grey
constexpr uint8_t kTitleBar = 0x4F;           // white on red
constexpr uint8_t kTotalsLabel = 0x70;        // black on light grey
constexpr uint8_t kPaneFrame = 0x78;          // dark grey on light grey
constexpr uint8_t kActivePaneFrame = 0x7F;    // white on light grey
constexpr uint8_t kScrollTrack = 0x76;        // brown on light grey
constexpr uint8_t kScrollArrow = 0x4E;        // yellow on red
constexpr uint8_t kColumnHeading = 0x2E;      // yellow on green

// The status line.
constexpr uint8_t kStatusFrame = 0x4A;        // light green on red
constexpr uint8_t kProgressMessage = 0x4E;    // yellow on red: progress and information
constexpr uint8_t kResultMessage = 0xCE;      // blinking yellow on red: results and refusals

// The panes' contents.
constexpr uint8_t kTitlesAndTotals = 0x71;    // blue on light grey: directory and image titles, totals
constexpr uint8_t kScrollThumb = 0x4E;        // yellow on red
constexpr uint8_t kEmptyListRow = 0x0F;       // white on black
// A list row's colours; the cursor's row has the same foreground on blue.
struct RowColours {
  uint8_t ordinary, cursor;
  uint8_t For(bool cursorRow) const { return cursorRow ? cursor : ordinary; }
};
constexpr RowColours kSelectionNumber{0x0F, 0x1F};  // white
constexpr RowColours kDirectoryRow{0x0B, 0x1B};     // light cyan
constexpr RowColours kDriveRow{0x0D, 0x1D};         // light magenta
constexpr RowColours kImageFileRow{0x0C, 0x1C};     // light red: a PC file of image size
constexpr RowColours kPlainFileRow{0x0A, 0x1A};     // light green
constexpr RowColours kAtariFileRow{0x0A, 0x1A};     // light green

// The buttons, by state: frame, captions, hot-key letter.
struct ButtonColours {
  uint8_t frame, caption, hotKey;
};
constexpr ButtonColours kDisabledButton{0x78, 0x78, 0x78};  // all dark grey on light grey
constexpr ButtonColours kReadyButton{0x7F, 0x70, 0x74};     // white frame, black captions, red letter
constexpr ButtonColours kBusyButton{0x74, 0x70, 0x74};      // red frame
constexpr uint8_t kImageName = 0x5B;                        // light cyan on magenta

// The help screen.
constexpr uint8_t kHelpBox = 0x40;          // black on red
constexpr uint8_t kHelpTitleBar = 0x1B;     // light cyan on blue
constexpr uint8_t kHelpBody = 0x20;         // black on green
constexpr uint8_t kHelpHeading = 0x0E;      // yellow on black: headings and the thumb symbol
constexpr uint8_t kHelpKeyName = 0x2A;      // light green on green: keys, targets, names
constexpr uint8_t kHelpPageNumber = 0x4E;   // yellow on red

}  // namespace orbis::colours
