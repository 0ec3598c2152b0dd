// The program object: the services of the platform it runs on (Platform owns them) and the
// program-wide state, in one part per subsystem. The screen's parts (buttons, status), the panes'
// (panes, pc, image) and the shell's own (shell) are each written by the folder that owns them,
// through its operations. Operations are free functions that take the narrowest view they need
// (ScreenContext, PaneContext or the whole Program), so that a test can build a fresh program on
// a headless platform and run real operations.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "dos/dos_files.h"
#include "dos/heap.h"
#include "mouse/mouse_driver.h"
#include "panes/pane_context.h"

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

struct ShellState {
  uint16_t StartupTextMode = kStartupTextMode;
  bool QuitRequested = false;
  bool CommandHandled = true;
  bool ButtonWasDown = false;
  bool ClickComplete = false;
  bool LeftClick = false;
  uint16_t LeftClickX = 0, LeftClickY = 0;
  uint16_t RightClickX = 0, RightClickY = 0;
  uint8_t HelpPage = 0;  // the help page open over the main screen (1 or 2), or 0
};

struct Program : PaneContext {
  explicit Program(Platform& p) : PaneContext(p.console, p.mouse, p.dos, p.heap) {}
  ShellState shell;
};

}  // namespace orbis
