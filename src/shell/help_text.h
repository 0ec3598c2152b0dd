// The help screen's text: 66 lines, page 1 is lines 1 to 33 and page 2 lines 34 to 66. Each line
// shows exactly 64 characters; four characters are colour mark-up that take no cell:
// ! headings and the thumb symbol, " key and button names, % the page number, # back to the body.
#pragma once

namespace orbis {

constexpr int kHelpLines = 66;
constexpr int kHelpPageLines = 33;
constexpr int kHelpLineWidth = 64;

// Index 1 to 66; entry 0 is unused.
extern const char* const HelpText[kHelpLines + 1];

}  // namespace orbis
