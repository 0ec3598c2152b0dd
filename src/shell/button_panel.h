// The nine command buttons between the panes, drawn from a fixed table and ButtonStates, and the
// image name inside the FILENAME button.
#pragma once

#include <cstdint>

#include "shell/program.h"

namespace orbis {

struct ButtonDef {
  uint8_t left, top, right, bottom;
  const char* caption1;
  const char* caption2;
  char hotKey;
  uint8_t hotColumn, hotRow;
};

// Index 1 to 9; entry 0 is unused.
extern const ButtonDef ButtonTable[10];

void DrawButtons(Program& program);

}  // namespace orbis
