/*
 * Dispatches a command by using its id as a direct index into a constant table of function
 * pointers. The small functions before the table give pane, image and shell operations one common
 * signature, and their result passes back through RunCommand to the caller. Compile-time checks
 * tie the table to the enumeration, so the lookup needs no search. No state is kept here: what an
 * operation changes is reached through the Program it is given.
 */
#include "shell/command_table.h"

#include "panes/directory_scan.h"
#include "panes/pane_focus.h"
#include "panes/pane_navigation.h"
#include "panes/selection.h"
#include "shell/help_screen.h"
#include "shell/image_commands.h"
#include "shell/name_editor.h"

namespace orbis {
namespace {

using Operation = bool (*)(Program&, const Command&);

constexpr int kWheelSteps = 3;

bool Nothing(Program&, const Command&) { return false; }
// Does no work of its own; returning true is what asks for the redraw.
bool Redraw(Program&, const Command&) { return true; }
bool Up(Program& p, const Command&) { MoveCursor(p, -1); return true; }
bool Down(Program& p, const Command&) { MoveCursor(p, +1); return true; }
bool PageUp(Program& p, const Command&) { MovePage(p, -1); return true; }
bool PageDown(Program& p, const Command&) { MovePage(p, +1); return true; }
bool First(Program& p, const Command&) { MoveToFirst(p); return true; }
bool Last(Program& p, const Command&) { MoveToLast(p); return true; }
// Only this operation and ToRowAndEnter read the Command itself, for its row.
bool ToRow(Program& p, const Command& c) { MoveToRow(p, c.row); return true; }

bool ToRowAndEnter(Program& p, const Command& c) {
  // EnterItem is given no row, so the cursor has to be moved first.
  MoveToRow(p, c.row);
  EnterItem(p);
  return true;
}

bool Wheel(Program& p, int direction) {
  // Moves in single steps, so a direction of -1 becomes three MoveCursor(p, -1) calls, not one
  // jump of -3.
  for (int i = 0; i < kWheelSteps; ++i) MoveCursor(p, direction);
  return true;
}
bool WheelUp(Program& p, const Command&) { return Wheel(p, -1); }
bool WheelDown(Program& p, const Command&) { return Wheel(p, +1); }
// Passes on the callee's answer, unlike the cursor moves, which report true even if the cursor
// stayed put.
bool PcSideFocus(Program& p, const Command&) { return ActivatePcSide(p); }
bool ImageSideFocus(Program& p, const Command&) { return ActivateImageSide(p); }

bool Space(Program& p, const Command&) { ToggleAndMoveOn(p); return true; }

bool Enter(Program& p, const Command&) { EnterItem(p); return true; }
bool All(Program& p, const Command&) { SelectAll(p); return true; }
bool Clear(Program& p, const Command&) { ClearAll(p); return true; }
// False comes back when nothing is marked or the button is not ready; a selection refused later by
// the engine still gives true.
bool CreateSingle(Program& p, const Command&) { return CreateImage(p, kSingleDensity); }
bool CreateEnhanced(Program& p, const Command&) { return CreateImage(p, kEnhancedDensity); }
bool CreateDouble(Program& p, const Command&) { return CreateImage(p, kDoubleDensity); }
bool Extract(Program& p, const Command&) { return ExtractFiles(p); }
// True even after Escape, since the editor reports no outcome.
bool EditName(Program& p, const Command&) { EditImageName(p); return true; }
bool Help(Program& p, const Command&) { ShowHelp(p); return true; }
bool Rescan(Program& p, const Command&) { ScanDirectory(p); return true; }
// Only raises a flag and returns normally; nothing is torn down here.
bool Quit(Program& p, const Command&) { p.shell.QuitRequested = true; return true; }

struct Binding {
  CommandId id;
  Operation run;
};

// In the order of CommandId.
constexpr Binding kTable[] = {
    {CommandId::kNothing, Nothing},
    {CommandId::kRedraw, Redraw},
    {CommandId::kMoveUp, Up},
    {CommandId::kMoveDown, Down},
    {CommandId::kPageUp, PageUp},
    {CommandId::kPageDown, PageDown},
    {CommandId::kMoveToFirst, First},
    {CommandId::kMoveToLast, Last},
    {CommandId::kMoveToRow, ToRow},
    {CommandId::kMoveToRowAndEnter, ToRowAndEnter},
    {CommandId::kWheelUp, WheelUp},
    {CommandId::kWheelDown, WheelDown},
    {CommandId::kActivatePcSide, PcSideFocus},
    {CommandId::kActivateImageSide, ImageSideFocus},
    {CommandId::kToggleAndMoveOn, Space},
    {CommandId::kEnterItem, Enter},
    {CommandId::kSelectAll, All},
    {CommandId::kClearAll, Clear},
    {CommandId::kCreateSingle, CreateSingle},
    {CommandId::kCreateEnhanced, CreateEnhanced},
    {CommandId::kCreateDouble, CreateDouble},
    {CommandId::kExtractFiles, Extract},
    {CommandId::kEditImageName, EditName},
    {CommandId::kShowHelp, Help},
    {CommandId::kRescan, Rescan},
    {CommandId::kQuit, Quit},
};
// The array takes its size from its initialisers, so a CommandId added before kCount without a
// binding stops the build.
static_assert(sizeof kTable / sizeof kTable[0] == static_cast<size_t>(CommandId::kCount), "one binding per command");

// Catches what the count cannot: with the kMoveUp and kMoveDown rows swapped, entry 2 would hold
// id 3 and the result is false.
constexpr bool InOrder() {
  for (size_t i = 0; i < sizeof kTable / sizeof kTable[0]; ++i)
    if (static_cast<size_t>(kTable[i].id) != i) return false;
  return true;
}
static_assert(InOrder(), "the table follows the order of CommandId");

}  // namespace

bool RunCommand(Program& program, const Command& command) {
  const size_t i = static_cast<size_t>(command.id);
  // An enum can hold a value outside its enumerators; kCount or above would index past the table,
  // so it is answered like kNothing.
  if (i >= static_cast<size_t>(CommandId::kCount)) return false;
  return kTable[i].run(program, command);
}

}  // namespace orbis
