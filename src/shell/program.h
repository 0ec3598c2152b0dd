// The program object: the platform it runs on and the program-wide state, in one part per
// subsystem. Operations are free functions on it (ScanDirectory(program), DrawButtons(program)),
// so that a test can build a fresh program on a headless platform and run real operations.
#pragma once

#include <cstdint>
#include <string>

#include "image/image_catalogue.h"
#include "mouse/mouse_driver.h"
#include "panes/pc_entry.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/heap.h"

namespace orbis {

struct Platform {
  Platform(ConsoleBackend& backend, size_t heapBytes = Heap::kDefaultSize)
      : console(backend), mouse(console, backend.MouseAvailable()), heap(heapBytes) {
    console.AttachMouse(&mouse);
  }
  Console console;
  MouseDriver mouse;
  Dos dos;
  Heap heap;
};

enum ButtonIndex : int {
  kSelectAllButton = 1, kClearAllButton, kExtractButton, kCreateSingleButton, kCreateEnhancedButton,
  kCreateDoubleButton, kFilenameButton, kHelpButton, kQuitButton,
};
enum ButtonState : uint8_t { kButtonDisabled = 0, kButtonReady = 1, kButtonBusy = 2 };
enum Side : uint8_t { kPcSide = 1, kImageSide = 2 };

struct ShellState {
  uint16_t StartupTextMode = kStartupTextMode;
  std::string ImageFileName = "IMAGE   .ATR";
  uint8_t ActiveSide = kPcSide;
  bool QuitRequested = false;
  bool CommandHandled = true;
  bool ButtonWasDown = false;
  bool ClickComplete = false;
  bool LeftClick = false;
  uint16_t LeftClickX = 0, LeftClickY = 0;
  uint16_t RightClickX = 0, RightClickY = 0;
  // The last command binding that reached an operation not built yet (a PendingCommand value,
  // 0 for none); goes away with the last of those operations.
  uint8_t LastPendingCommand = 0;
  uint16_t PendingCommandCount = 0;
};

struct ButtonPanel {
  uint8_t ButtonStates[10] = {0, 1, 1, 0, 1, 1, 1, 1, 1, 1};  // index 1 to 9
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
  uint16_t PcSelectedCount = 0;
  uint32_t PcSelected128 = 0;
  uint32_t PcSelected256 = 0;
  uint8_t PcRowsDrawn = 0;
  uint8_t PcThumb = 0;
  bool BulkSelect = false;
  bool EndOfList = false;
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

struct Program {
  explicit Program(Platform& p) : platform(p), console(p.console), mouse(p.mouse), dos(p.dos), heap(p.heap) {}
  Platform& platform;
  Console& console;
  MouseDriver& mouse;
  Dos& dos;
  Heap& heap;
  ShellState shell;
  ButtonPanel buttons;
  PcSide pc;
  ImageSide image;
};

}  // namespace orbis
