// What the main screen's furniture works on: the console, the mouse driver, the button panel's
// state and the status line's message. The program object (shell/program.h) is built on this part, so the status line, the
// buttons and the frames take only what they draw with, and the layers above them see them
// without seeing each other.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "mouse/mouse_driver.h"

namespace orbis {

enum ButtonIndex : int {
  kSelectAllButton = 1, kClearAllButton, kExtractButton, kCreateSingleButton, kCreateEnhancedButton,
  kCreateDoubleButton, kFilenameButton, kHelpButton, kQuitButton,
};
enum ButtonState : uint8_t { kButtonDisabled = 0, kButtonReady = 1, kButtonBusy = 2 };
constexpr const char* kDefaultImageFileName = "IMAGE   .ATR";

// The button panel's state, written through button_panel.h alone. Any command may set a button's
// state (the rules are the commands' own); the image name is set at start and by the image-name
// editor, CommonLayouts at start only.
struct ButtonPanel {
  uint8_t ButtonStates[10] = {0, 1, 1, 0, 1, 1, 1, 1, 1, 1};  // index 1 to 9
  std::string ImageFileName = kDefaultImageFileName;  // 12 characters, blank-filled 8.3 form
  bool CommonLayouts = false;  // CREATE writes the layouts other tools read (atr_format: CommonLayoutOf)
  // The states and the name the last DrawButtons showed: a change is presented at once.
  uint8_t DrawnStates[10] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::string DrawnImageFileName;
};

// The message the status line shows now, so that the whole screen can be drawn again with it;
// written by the status line alone.
struct StatusLineState {
  bool MessageShown = false;
  std::string Message;
  uint8_t MessageColour = 0;
};

struct ScreenContext {
  ScreenContext(Console& c, MouseDriver& m) : console(c), mouse(m) {}
  Console& console;
  MouseDriver& mouse;
  ButtonPanel buttons;
  StatusLineState status;
};

}  // namespace orbis
