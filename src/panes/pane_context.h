// The two list panes' state and what their operations work on. The panes own the PC list and its
// counters (pc), the image pane's view of one catalogue (image) and the focus (panes); each side
// shows its list through a ListView and adds what is its own. Only the code in this folder writes
// them. The shell reads them (the command map looks at cursors, thumbs and rows drawn) and the
// CREATE and EXTRACT commands read the selections.
//
// PaneContext extends the screen's part with the DOS services, the heap and these parts; the
// program object (shell/program.h) is built on it.
#pragma once

#include <cstdint>
#include <string>

#include "dos/dos_files.h"
#include "dos/heap.h"
#include "image/image_catalogue.h"
#include "panes/list_view.h"
#include "panes/pc_entry.h"
#include "screen/screen_context.h"

namespace orbis {

enum Side : uint8_t { kPcSide = 1, kImageSide = 2 };

struct PaneState {
  uint8_t ActiveSide = kPcSide;
};

// The PC list: its view (the entries from the first sub-directory to the last drive, the cursor,
// the scroll bar), and what the scan counted and the marks add up to.
struct PcSide {
  ListView<PcEntry> list;
  uint32_t PcFileCount = 0;
  uint32_t PcDirCount = 0;
  uint8_t PcDriveCount = 0;
  int64_t PcTotalBytes = 0;
  uint32_t ImagesFound = 0;
  bool DirectoryUnreadable = false;  // the last scan could not read the directory's entries
  uint16_t PcSelectedCount = 0;
  uint32_t PcSelected128 = 0;
  uint32_t PcSelected256 = 0;
  bool AnnounceImages = false;
  std::string DirectoryTitle;
  HeapMarker HeapMark = 0;
};

// The image pane: the catalogue it shows and the file it came from, the view of its entries,
// and the marks among them.
struct ImageSide {
  ImageCatalogue* ShownCatalogue = nullptr;
  PcEntry* ShownPcEntry = nullptr;
  uint32_t ShownPcIndex = 0;  // the PC list place of ShownPcEntry when it was last drawn
  bool ImageShown = false;
  ListView<AtariEntry> list;
  uint8_t ImageSelectedCount = 0;
  uint32_t ImageSelectedBytes = 0;
};

struct PaneContext : ScreenContext {
  PaneContext(Console& c, MouseDriver& m, Dos& d, Heap& h) : ScreenContext(c, m), dos(d), heap(h) {}
  Dos& dos;
  Heap& heap;
  PaneState panes;
  PcSide pc;
  ImageSide image;
};

// Runs `f` on the list view of the pane with the focus: the one place that picks a side's list.
template <typename F>
decltype(auto) OnActiveList(PaneContext& panes, F&& f) {
  if (panes.panes.ActiveSide == kPcSide) return f(panes.pc.list);
  return f(panes.image.list);
}

}  // namespace orbis
