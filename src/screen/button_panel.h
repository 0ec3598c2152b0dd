// The nine command buttons between the panes, drawn from a fixed table and the button states,
// and the image name inside the FILENAME button. The table is also where the mouse map finds the
// buttons: each button's region is the inner area of its frame.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen_context.h"
#include "screen/screen_geometry.h"

namespace orbis {

struct ButtonDef {
  uint8_t left, top, right, bottom;
  const char* caption1;
  const char* caption2;
  char hotKey;
  uint8_t hotColumn, hotRow;
  // The cells inside the frame lines.
  constexpr CellRect Inner() const {
    return {static_cast<uint8_t>(left + 1), static_cast<uint8_t>(top + 1), static_cast<uint8_t>(right - 1),
            static_cast<uint8_t>(bottom - 1)};
  }
};

// Index 1 to 9; entry 0 is unused.
extern const ButtonDef ButtonTable[10];

// Draws all nine buttons and the image name, and lets the terminal see them.
void DrawButtons(ScreenContext& screen);
void SetButtonState(ScreenContext& screen, ButtonIndex button, ButtonState state);
// The buttons as the program starts: every one ready, the image name IMAGE.ATR (the panes then
// set the buttons of the side with the focus).
void ResetButtons(ScreenContext& screen);
// The name of the image CREATE writes, as the FILENAME button shows it (12 characters, the
// blank-filled 8.3 form); the name editor sets it as it is typed.
void SetImageFileName(ScreenContext& screen, std::string_view name);
// Whether CREATE writes the layouts other tools read (atr_format: CommonLayoutOf); chosen once,
// from the command line.
void SetCommonLayouts(ScreenContext& screen, bool common);

}  // namespace orbis
