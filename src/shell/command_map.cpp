#include "shell/command_map.h"

#include "panes/directory_scan.h"

namespace orbis {

void RunPendingCommand(Program& program, PendingCommand command) {
  program.shell.LastPendingCommand = command;
  ++program.shell.PendingCommandCount;
  program.shell.CommandHandled = false;
}

namespace {

// --- The operations the map invokes. Those of later parts of the program reach
// RunPendingCommand until they exist. ---
void MoveCursor(Program& p, int delta) {
  RunPendingCommand(p, delta < 0 ? kPendingMoveCursorUp : kPendingMoveCursorDown);
}
void MovePage(Program& p, int delta) {
  RunPendingCommand(p, delta < 0 ? kPendingMovePageUp : kPendingMovePageDown);
}
void MoveToFirst(Program& p) { RunPendingCommand(p, kPendingMoveToFirst); }
void MoveToLast(Program& p) { RunPendingCommand(p, kPendingMoveToLast); }
void EnterItem(Program& p) { RunPendingCommand(p, kPendingEnterItem); }
void ActivatePcSide(Program& p) { RunPendingCommand(p, kPendingActivatePcSide); }
void ActivateImageSide(Program& p) { RunPendingCommand(p, kPendingActivateImageSide); }
void ToggleSelection(Program& p) { RunPendingCommand(p, kPendingToggleSelection); }
void SelectAll(Program& p) { RunPendingCommand(p, kPendingSelectAll); }
void ClearAll(Program& p) { RunPendingCommand(p, kPendingClearAll); }
void CreateImage(Program& p, uint8_t density) {
  static constexpr PendingCommand kByDensity[4] = {kNoPendingCommand, kPendingCreateSingle,
                                                   kPendingCreateEnhanced, kPendingCreateDouble};
  RunPendingCommand(p, kByDensity[density]);
}
void ExtractFiles(Program& p) { RunPendingCommand(p, kPendingExtractFiles); }
void EditImageName(Program& p) { RunPendingCommand(p, kPendingEditImageName); }
void ShowHelp(Program& p) { RunPendingCommand(p, kPendingShowHelp); }

void NotHandled(Program& p) { p.shell.CommandHandled = false; }

bool OnPcSide(const Program& p) { return p.shell.ActiveSide == kPcSide; }
bool OnImageSide(const Program& p) { return p.shell.ActiveSide == kImageSide; }

// --- Mouse map ---

struct Point {
  uint16_t x, y;
};

// The active pane's part of the mouse map.
struct PaneGeometry {
  uint16_t bar;              // x of the scroll-bar column
  uint16_t listLow, listHigh;  // the list spans listLow < x < listHigh
  int thumb, rowsDrawn, cursorRow;
};

PaneGeometry ActivePane(const Program& p) {
  if (OnPcSide(p)) return {264, 7, 249, p.pc.PcThumb, p.pc.PcRowsDrawn, static_cast<int>(p.pc.PcCursorRow)};
  return {624, 415, 609, p.image.ImageThumb, p.image.ImageRowsDrawn, p.image.ImageCursorRow};
}

// y div 8 - 7: the track or list row of y counted from 0 (pane row - 1).
int RowIndex(uint16_t y) { return y / 8 - 7; }

bool ButtonRow(Point c, uint16_t xLow, uint16_t xHigh, uint16_t y) { return xLow < c.x && c.x < xHigh && c.y == y; }
bool ButtonArea(Point c, uint16_t xLow, uint16_t xHigh, uint16_t yLow, uint16_t yHigh) {
  return xLow < c.x && c.x < xHigh && yLow < c.y && c.y < yHigh;
}

// The command buttons, tested first on either pair; true when one of them took the click.
bool ClickOnButton(Program& p, Point l, Point r) {
  auto either = [&](auto test) { return test(l) || test(r); };
  if (either([](Point c) { return ButtonRow(c, 303, 377, 40); })) {
    SelectAll(p);
  } else if (either([](Point c) { return ButtonRow(c, 303, 377, 64); })) {
    ClearAll(p);
  } else if (either([](Point c) { return ButtonRow(c, 343, 393, 104); })) {
    if (OnImageSide(p)) ExtractFiles(p); else NotHandled(p);
  } else if (either([](Point c) { return ButtonArea(c, 287, 345, 143, 153); })) {
    if (OnPcSide(p)) CreateImage(p, 1); else NotHandled(p);
  } else if (either([](Point c) { return ButtonArea(c, 287, 345, 175, 185); })) {
    if (OnPcSide(p)) CreateImage(p, 2); else NotHandled(p);
  } else if (either([](Point c) { return ButtonArea(c, 287, 345, 207, 217); })) {
    if (OnPcSide(p)) CreateImage(p, 3); else NotHandled(p);
  } else if (either([](Point c) { return ButtonArea(c, 287, 377, 239, 249); })) {
    EditImageName(p);
  } else if (either([](Point c) { return ButtonRow(c, 319, 361, 280); })) {
    ShowHelp(p);
  } else if (either([](Point c) { return ButtonRow(c, 319, 361, 304); })) {
    p.shell.QuitRequested = true;
  } else {
    return false;
  }
  return true;
}

// A click on the inactive pane gives it the focus; true when it did.
bool ClickOnInactivePane(Program& p, Point l, Point r) {
  auto either = [&](auto test) { return test(l) || test(r); };
  if (OnImageSide(p) && either([](Point c) { return c.x < 273 && 31 < c.y && c.y < 257; })) {
    ActivatePcSide(p);
    return true;
  }
  if (OnPcSide(p) && either([](Point c) { return 407 < c.x && c.x < 633 && 31 < c.y && c.y < 257; })) {
    ActivateImageSide(p);
    return true;
  }
  return false;
}

void ClickOnActivePane(Program& p, Point l, Point r) {
  const PaneGeometry g = ActivePane(p);
  auto onList = [&](Point c) { return g.listLow < c.x && c.x < g.listHigh && c.y > 55 && RowIndex(c.y) < g.rowsDrawn; };
  auto trackAbove = [&](Point c) { return c.x == g.bar && c.y > 55 && RowIndex(c.y) < g.thumb; };
  auto trackBelow = [&](Point c) { return c.x == g.bar && 55 < c.y && c.y < 233 && RowIndex(c.y) > g.thumb; };

  if (l.x == g.bar && l.y == 40) {
    MoveCursor(p, -1);
  } else if (l.x == g.bar && l.y == 248) {
    MoveCursor(p, +1);
  } else if (r.x == g.bar && r.y == 40) {
    MoveToFirst(p);
  } else if (r.x == g.bar && r.y == 248) {
    MoveToLast(p);
  } else if (trackAbove(l) || trackAbove(r)) {
    MovePage(p, -1);
  } else if (trackBelow(l) || trackBelow(r)) {
    MovePage(p, +1);
  } else if (onList(l) && RowIndex(l.y) + 1 != g.cursorRow) {
    MoveToRow(p, static_cast<uint32_t>(RowIndex(l.y) + 1));
  } else if (onList(r)) {
    if (RowIndex(r.y) + 1 != g.cursorRow) MoveToRow(p, static_cast<uint32_t>(RowIndex(r.y) + 1));
    EnterItem(p);
  } else {
    NotHandled(p);
  }
}

// --- Key map ---

void ExtendedKey(Program& p, uint8_t scanCode) {
  switch (scanCode) {
    case 72: MoveCursor(p, -1); break;
    case 80: MoveCursor(p, +1); break;
    case 73: MovePage(p, -1); break;
    case 81: MovePage(p, +1); break;
    case 71: MoveToFirst(p); break;
    case 79: MoveToLast(p); break;
    case 77: ActivatePcSide(p); break;     // Right arrow gives the left pane the focus
    case 75: ActivateImageSide(p); break;  // Left arrow gives the right pane the focus
    default: break;                        // CommandHandled stays set: the main loop redraws
  }
}

void SpaceKey(Program& p) {
  if (OnPcSide(p)) {
    PcEntry* entry = p.pc.PcCursor;
    if (entry == nullptr) return;
    if ((entry->attr & (AttrDirectory | AttrDrive)) == 0) ToggleSelection(p);
    if (entry->next != nullptr) MoveCursor(p, +1);
  } else {
    AtariEntry* entry = p.image.ImageCursor;
    if (entry == nullptr) return;
    ToggleSelection(p);
    if (entry->next != nullptr) MoveCursor(p, +1);
  }
}

void OrdinaryKey(Program& p, uint8_t key) {
  switch (key) {
    case ' ': SpaceKey(p); break;
    case 13: EnterItem(p); break;
    case 'A': SelectAll(p); break;
    case 'C': ClearAll(p); break;
    case 'F': EditImageName(p); break;
    case 'S': if (OnPcSide(p)) CreateImage(p, 1); else NotHandled(p); break;
    case 'E': if (OnPcSide(p)) CreateImage(p, 2); else NotHandled(p); break;
    case 'D': if (OnPcSide(p)) CreateImage(p, 3); else NotHandled(p); break;
    case 'X': if (OnImageSide(p)) ExtractFiles(p); else NotHandled(p); break;
    case 'R': ScanDirectory(p); break;
    case 'H': ShowHelp(p); break;
    case 'Q': p.shell.QuitRequested = true; break;
    default: NotHandled(p); break;
  }
}

}  // namespace

void DispatchClick(Program& program) {
  const ShellState& s = program.shell;
  const Point left{s.LeftClickX, s.LeftClickY};
  const Point right{s.RightClickX, s.RightClickY};
  if (ClickOnButton(program, left, right)) return;
  if (ClickOnInactivePane(program, left, right)) return;
  ClickOnActivePane(program, left, right);
}

void DispatchKey(Program& program) {
  Console& con = program.console;
  const uint8_t key = con.ReadKeyChar();
  if (key == 0) {
    ExtendedKey(program, con.ReadKeyChar());
  } else {
    OrdinaryKey(program, Console::UpperCase(key));
  }
}

void MoveToRow(Program& program, uint32_t target) {
  auto cursorRow = [&program]() -> uint32_t {
    return program.shell.ActiveSide == kPcSide ? program.pc.PcCursorRow : program.image.ImageCursorRow;
  };
  const int direction = target >= cursorRow() ? +1 : -1;
  while (cursorRow() != target) {
    const uint32_t before = cursorRow();
    MoveCursor(program, direction);
    if (cursorRow() == before) break;  // a step that cannot move ends the walk
  }
}

}  // namespace orbis
