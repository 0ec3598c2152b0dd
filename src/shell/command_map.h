// The command map: the dispatch part of the command loop. A completed click (LeftClickX/Y or
// RightClickX/Y, the other pair 0) goes through the mouse map, a key through the key map; the
// first region or key that matches decides. An input that selects nothing, or a command that
// does not apply to the active side, clears CommandHandled so that the loop waits again
// without redrawing.
#pragma once

#include <cstdint>

#include "shell/program.h"

namespace orbis {

// Operations that the map binds but that are not part of the program yet. Each binding reaches
// RunPendingCommand, which runs nothing and clears CommandHandled (nothing changed).
enum PendingCommand : uint8_t {
  kNoPendingCommand = 0,
  kPendingMoveCursorUp,
  kPendingMoveCursorDown,
  kPendingMovePageUp,
  kPendingMovePageDown,
  kPendingMoveToFirst,
  kPendingMoveToLast,
  kPendingEnterItem,
  kPendingActivatePcSide,
  kPendingActivateImageSide,
  kPendingToggleSelection,
  kPendingSelectAll,
  kPendingClearAll,
  kPendingCreateSingle,
  kPendingCreateEnhanced,
  kPendingCreateDouble,
  kPendingExtractFiles,
  kPendingEditImageName,
  kPendingShowHelp,
};

void RunPendingCommand(Program& program, PendingCommand command);

// The mouse map for the click recorded in ShellState.
void DispatchClick(Program& program);
// Reads one key (0 then a scan code for an extended key) and runs the key map.
void DispatchKey(Program& program);
// Moves the active pane's cursor row to pane row `target` one MoveCursor step at a time.
void MoveToRow(Program& program, uint32_t target);

}  // namespace orbis
