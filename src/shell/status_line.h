// The status line on row ScreenLastRow: a red frame text "STATUS:" ... ":STATUS" from column 2,
// with one message centred inside. A waiting message stays up to 30 steps of 100 ms, until a key
// is waiting or a mouse button is down; it consumes neither.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/program.h"

namespace orbis {

constexpr uint8_t kStatusFrameColour = 0x4A;   // light green on red
constexpr uint8_t kProgressColour = 0x4E;      // yellow on red
constexpr uint8_t kResultColour = 0xCE;        // blinking yellow on red

void ClearStatusLine(Program& program);
void ShowMessage(Program& program, std::string_view text, uint8_t colour, bool wait);

}  // namespace orbis
