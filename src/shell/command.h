// A command value: what one key, click or wheel step asks for. The command map turns inputs into
// command values (command_map.h); the command table runs them (command_table.h).
#pragma once

#include <cstdint>

namespace orbis {

enum class CommandId : uint8_t {
  kNothing,            // the input matches nothing that applies: wait again, no redraw
  kRedraw,             // an unassigned extended key: nothing changes, the main loop redraws
  kMoveUp,
  kMoveDown,
  kPageUp,
  kPageDown,
  kMoveToFirst,
  kMoveToLast,
  kMoveToRow,          // a left click on a list row other than the cursor's: row is its pane row
  kMoveToRowAndEnter,  // a right click on a list row: there, then Enter
  kWheelUp,            // a wheel step over the active pane: three entries up
  kWheelDown,
  kActivatePcSide,
  kActivateImageSide,
  kToggleAndMoveOn,    // Space: mark or unmark, then one down while there is a next entry
  kEnterItem,
  kSelectAll,
  kClearAll,
  kCreateSingle,
  kCreateEnhanced,
  kCreateDouble,
  kExtractFiles,
  kEditImageName,
  kShowHelp,
  kRescan,
  kQuit,
  kCount,
};

struct Command {
  CommandId id = CommandId::kNothing;
  uint32_t row = 0;  // kMoveToRow, kMoveToRowAndEnter: the target pane row (1 to 25)
  bool operator==(const Command&) const = default;
};

}  // namespace orbis
