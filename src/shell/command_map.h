// The command map: pure functions from one input to a command value. Keys follow the two key
// tables (extended keys by scan code, ordinary ones after UpperCase); clicks follow the mouse map,
// tested in order: the buttons (the inner areas of their frames), the inactive pane (which only
// gets the focus), then the active pane's scroll bar and list. Positions are mouse-driver units,
// 8 per cell (cell column c, row r is x = (c - 1) * 8, y = (r - 1) * 8). The map checks only the
// side a command applies to; every other precondition belongs to the operation.
#pragma once

#include <cstdint>

#include "shell/command.h"

namespace orbis {

struct Program;

// What the map looks at: the active side, and each pane as its last drawing left it.
struct MapView {
  uint8_t activeSide = 1;
  struct PaneView {
    uint32_t thumb = 0, rowsDrawn = 0, cursorRow = 0;
  } pc, image;
};
MapView MapViewOf(const Program& program);

struct MousePoint {
  uint16_t x = 0, y = 0;
};

// A key: an ordinary character, or (extended) a scan code.
Command CommandForKey(const MapView& view, bool extended, uint8_t key);
// A completed click: the left pair after a left click, the right pair after a right click (the
// middle button counts as right); the other pair is 0 and never matches a region.
Command CommandForClick(const MapView& view, MousePoint left, MousePoint right);
// A wheel step at a position: -1 up, +1 down.
Command CommandForWheel(const MapView& view, MousePoint at, int direction);

}  // namespace orbis
