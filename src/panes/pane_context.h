// The two list panes' state and what their operations work on. The panes own the PC list and its
// counters (pc), the image pane's view of one catalogue (image) and the focus and walk flags
// (panes); only the code in this folder writes them. The shell reads them (the command map looks
// at cursors, thumbs and rows drawn) and the CREATE and EXTRACT commands read the selections.
//
// PaneContext extends the screen's part with the DOS services, the heap and these parts; the
// program object (shell/program.h) is built on it.
#pragma once

#include <cstdint>
#include <string>

#include "image/image_catalogue.h"
#include "panes/pc_entry.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "screen/screen_context.h"

namespace orbis {

enum Side : uint8_t { kPcSide = 1, kImageSide = 2 };

struct PaneState {
  uint8_t ActiveSide = kPcSide;
  bool EndOfList = false;   // set by MoveCursor when it cannot move; cleared by the bulk walks
  bool BulkSelect = false;  // while SelectAll or ClearAll walks a list: no limit messages
};

struct PcSide {
  PcEntry* PcListHead = nullptr;
  PcEntry* PcListTail = nullptr;
  PcEntry* PcCursor = nullptr;
  uint32_t PcCursorRow = 1;
  uint32_t PcScroll = 0;
  uint32_t PcFileCount = 0;
  uint32_t PcDirCount = 0;
  uint8_t PcDriveCount = 0;
  uint32_t PcEntryCount = 0;
  int64_t PcTotalBytes = 0;
  uint32_t ImagesFound = 0;
  bool DirectoryUnreadable = false;  // the last scan could not read the directory's entries
  uint16_t PcSelectedCount = 0;
  uint32_t PcSelected128 = 0;
  uint32_t PcSelected256 = 0;
  uint8_t PcRowsDrawn = 0;
  uint8_t PcThumb = 0;
  bool AnnounceImages = false;
  std::string DirectoryTitle;
  HeapMarker HeapMark = 0;
};

struct ImageSide {
  ImageCatalogue* ShownCatalogue = nullptr;
  ImageCatalogue* PreviousCatalogue = nullptr;
  PcEntry* ShownPcEntry = nullptr;
  uint32_t ShownPcIndex = 0;
  bool ImageShown = false;
  AtariEntry* ImageCursor = nullptr;
  uint8_t ImageCursorRow = 0;
  uint8_t ImageScroll = 0;
  uint8_t ImageFileCount = 0;
  AtariEntry* ImageLastEntry = nullptr;
  uint8_t ImageRowsDrawn = 0;
  uint8_t ImageThumb = 0;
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

}  // namespace orbis
