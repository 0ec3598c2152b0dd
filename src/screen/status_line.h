// The status line on row ScreenLastRow: a red frame text "STATUS:" ... ":STATUS" from column 2,
// with one message centred inside. A waiting message stays up to 30 steps of 100 ms, until a key
// is waiting, a mouse button is down or a wheel step is kept; it consumes none of them. The
// message shown is kept in the screen's status part until the line is cleared. What is shown during work reaches
// the terminal at once (at most every few tens of milliseconds, see Console::PresentDuringWork).
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen_context.h"

namespace orbis {

void ClearStatusLine(ScreenContext& screen);
// colour: colours::kProgressMessage without wait, colours::kResultMessage with it.
void ShowMessage(ScreenContext& screen, std::string_view text, uint8_t colour, bool wait);

}  // namespace orbis
