#include "panes/pane_navigation.h"

#include <string>

#include "panes/directory_scan.h"
#include "panes/pane_cursor.h"
#include "panes/pane_display.h"
#include "panes/selection.h"
#include "platform/short_names.h"
#include "screen/button_panel.h"
#include "screen/colours.h"
#include "screen/screen_layout.h"
#include "screen/status_line.h"

namespace orbis {
namespace {

constexpr int kPageSteps = 10;

bool OnPcSide(const PaneContext& p) { return p.panes.ActiveSide == kPcSide; }

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The cursor on list place `place` (1-based) as steps down from the first entry would leave it.
void PlacePcCursor(PcSide& pc, PcEntry* entry, uint32_t place) {
  pc.PcCursor = entry;
  pc.PcCursorRow = place < kPaneListRows ? place : kPaneListRows;
  pc.PcScroll = place - pc.PcCursorRow;
}

void EnterDirectoryOrDrive(PaneContext& p) {
  Dos& dos = p.dos;
  const std::string oldPath = dos.CurrentDirectory();
  const std::string name(p.pc.PcCursor->name.View());  // the scan below discards the list
  const bool drive = (p.pc.PcCursor->attr & AttrDrive) != 0;
  dos.ChangeDirectory(name);
  if (dos.FileIoError() != 0) {
    // Removed since the scan, or no permission: the program goes on in the directory it is in,
    // and a new scan makes the list true again.
    ShowMessage(p, (drive ? "CANNOT ENTER DRIVE: " : "CANNOT ENTER DIRECTORY: ") + StripFillBlanks(name),
                colours::kResultMessage, true);
    ScanDirectory(p);
    return;
  }
  ScanDirectory(p);
  if (name != "..") return;
  std::string left = LastComponent(oldPath);
  PadBaseName(left);
  uint32_t place = 1;
  for (PcEntry* e = p.pc.PcListHead; e; e = e->next, ++place) {
    if (e->name.View() == left) {
      PlacePcCursor(p.pc, e, place);
      return;
    }
  }
  // Not listed (a hidden directory): the cursor stays on the first entry.
}

}  // namespace

void MoveCursor(PaneContext& p, int delta) {
  if (OnPcSide(p)) {
    if (!p.pc.PcCursor) {
      p.panes.EndOfList = true;
      return;
    }
    StepCursor(p.pc.PcCursor, p.pc.PcCursorRow, p.pc.PcScroll, delta, p.panes.EndOfList);
  } else {
    if (!p.image.ImageCursor) {
      p.panes.EndOfList = true;
      return;
    }
    StepCursor(p.image.ImageCursor, p.image.ImageCursorRow, p.image.ImageScroll, delta, p.panes.EndOfList);
  }
}

void MovePage(PaneContext& p, int delta) {
  for (int i = 0; i < kPageSteps; ++i) MoveCursor(p, delta);
}

void MoveToFirst(PaneContext& p) {
  if (OnPcSide(p)) {
    p.pc.PcCursorRow = 1;
    p.pc.PcScroll = 0;
    p.pc.PcCursor = p.pc.PcListHead;
  } else if (p.image.ImageFileCount > 0 && p.image.ShownCatalogue) {
    p.image.ImageCursorRow = 1;
    p.image.ImageScroll = 0;
    p.image.ImageCursor = p.image.ShownCatalogue->first;
  }
}

void MoveToLast(PaneContext& p) {
  if (OnPcSide(p)) {
    const uint32_t n = p.pc.PcEntryCount < kPaneListRows ? p.pc.PcEntryCount : kPaneListRows;
    p.pc.PcCursorRow = n;
    p.pc.PcScroll = p.pc.PcEntryCount - n;
    p.pc.PcCursor = p.pc.PcListTail;
  } else {
    const uint8_t count = p.image.ImageFileCount;
    const uint8_t n = count < kPaneListRows ? count : kPaneListRows;
    p.image.ImageCursorRow = n;
    p.image.ImageScroll = static_cast<uint8_t>(count - n);
    p.image.ImageCursor = p.image.ImageLastEntry;
  }
}

void MoveToRow(PaneContext& p, uint32_t target) {
  auto cursorRow = [&p]() -> uint32_t { return OnPcSide(p) ? p.pc.PcCursorRow : p.image.ImageCursorRow; };
  const int direction = target >= cursorRow() ? +1 : -1;
  while (cursorRow() != target) {
    const uint32_t before = cursorRow();
    MoveCursor(p, direction);
    if (cursorRow() == before) break;  // a step that cannot move ends the walk
  }
}

bool ActivatePcSide(PaneContext& p) {
  if (p.panes.ActiveSide != kImageSide) return false;
  p.panes.ActiveSide = kPcSide;
  DrawPaneFrames(p, 1, 0);
  RedrawScrollThumb(p, kImagePane);  // the frames were drawn over it
  SetButtonState(p, kExtractButton, kButtonDisabled);
  SetButtonState(p, kCreateDoubleButton, kButtonReady);
  UpdateCreateButtons(p);
  return true;
}

bool ActivateImageSide(PaneContext& p) {
  if (!p.image.ImageShown || p.panes.ActiveSide != kPcSide) return false;
  PcSide& pc = p.pc;
  // The PC cursor may have moved on since the image was drawn: back to the image file.
  for (uint32_t place = pc.PcCursorRow + pc.PcScroll; place != p.image.ShownPcIndex;) {
    MoveCursor(p, place < p.image.ShownPcIndex ? +1 : -1);
    const uint32_t now = pc.PcCursorRow + pc.PcScroll;
    if (now == place) break;  // the list ended first (never with a list the image came from)
    place = now;
  }
  DrawPcPane(p);
  p.panes.ActiveSide = kImageSide;
  DrawPaneFrames(p, 0, 1);
  RedrawScrollThumb(p, kPcPane);  // the frames were drawn over it
  if (p.image.ImageFileCount > 0 && p.image.ImageCursorRow == 0 && p.image.ImageScroll == 0) p.image.ImageCursorRow = 1;
  SetButtonState(p, kExtractButton, kButtonReady);
  SetButtonState(p, kCreateSingleButton, kButtonDisabled);
  SetButtonState(p, kCreateEnhancedButton, kButtonDisabled);
  SetButtonState(p, kCreateDoubleButton, kButtonDisabled);
  return true;
}

void EnterItem(PaneContext& p) {
  if (OnPcSide(p)) {
    PcEntry* e = p.pc.PcCursor;
    if (!e) return;
    if (e->attr & (AttrDirectory | AttrDrive)) {
      EnterDirectoryOrDrive(p);
    } else {
      ToggleSelection(p);
    }
  } else if (p.image.ImageCursor) {
    ToggleSelection(p);
  }
}

}  // namespace orbis
