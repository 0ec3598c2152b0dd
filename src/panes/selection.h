// Marking files. Each marked entry carries its place in the order of marking (1 to n, no gaps);
// the commands process the files in that order. On the PC side at most 64 files are marked, and
// a file is taken only while the 256-byte total stays within the double-density capacity (and
// within the estimate size / 256 + 2 below 707); CREATE SINGLE stays ready while the 128-byte
// total fits single density (708 sectors) and CREATE ENHANCED while it fits what an enhanced
// chain can reach (1,010). The image side has no limit. A refusal shows its message and waits,
// except during SelectAll, which passes silently over what does not fit.
#pragma once

#include "panes/pane_context.h"

namespace orbis {

constexpr uint16_t kMaxSelectedFiles = 64;
constexpr uint32_t kDoubleSelectionLimit = 706;  // sectors of 256 bytes
constexpr uint32_t kEstimateLimit = 707;         // the estimate total must stay below this

// Marks or unmarks the cursor entry of the active side (a file on the PC side, an existing
// entry on the image side).
void ToggleSelection(PaneContext& panes);
// Space: ToggleSelection, then the cursor one entry on while there is a next one, whatever the
// entry was.
void ToggleAndMoveOn(PaneContext& panes);
// Marks every unmarked file of the active side in list order, within the limits, silently.
void SelectAll(PaneContext& panes);
// Unmarks every marked entry of the active side.
void ClearAll(PaneContext& panes);
// CREATE SINGLE and CREATE ENHANCED ready or disabled by the 128-byte total.
void UpdateCreateButtons(PaneContext& panes);

}  // namespace orbis
