#include "panes/pane_navigation.h"

#include <string>

#include "dos/short_names.h"
#include "panes/directory_scan.h"
#include "panes/selection.h"
#include "screen/colours.h"
#include "screen/status_line.h"

namespace orbis {
namespace {

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void EnterDirectoryOrDrive(PaneContext& p) {
  Dos& dos = p.dos;
  const std::string oldPath = dos.CurrentDirectory();
  const std::string name(p.pc.list.cursor->name.View());  // the scan below discards the list
  const bool drive = (p.pc.list.cursor->attr & AttrDrive) != 0;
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
  for (PcEntry* e = p.pc.list.first; e; e = e->next, ++place) {
    if (e->name.View() == left) {
      p.pc.list.PlaceCursor(e, place);
      return;
    }
  }
  // Not listed (a hidden directory): the cursor stays on the first entry.
}

}  // namespace

bool MoveCursor(PaneContext& p, int delta) {
  return OnActiveList(p, [delta](auto& list) { return list.Step(delta); });
}

bool MovePage(PaneContext& p, int delta) {
  return OnActiveList(p, [delta](auto& list) { return list.Page(delta); });
}

void MoveToFirst(PaneContext& p) {
  OnActiveList(p, [](auto& list) { list.ToFirst(); });
}

void MoveToLast(PaneContext& p) {
  OnActiveList(p, [](auto& list) { list.ToLast(); });
}

void MoveToRow(PaneContext& p, uint32_t target) {
  OnActiveList(p, [target](auto& list) { list.ToRow(target); });
}

void EnterItem(PaneContext& p) {
  const PcEntry* e = p.pc.list.cursor;
  if (p.panes.ActiveSide == kPcSide && e && !IsPlainFile(*e)) {
    EnterDirectoryOrDrive(p);
  } else {
    ToggleSelection(p);  // passes over what cannot be marked, and a side without an entry
  }
}

}  // namespace orbis
