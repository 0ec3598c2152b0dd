// One thing the user did, as a back end reports it. Keys arrive already translated to what the
// keyboard BIOS delivers (one character, or 0 followed by a scan code); mouse reports carry the
// 1-based screen cell and the button they concern, and a wheel step its direction.
#pragma once

#include <cstdint>

namespace orbis {

enum MouseButtonBit : uint8_t { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

struct InputEvent {
  enum class Kind : uint8_t { Key, MouseMove, MousePress, MouseRelease, MouseWheel };
  Kind kind = Kind::Key;
  uint8_t key[2] = {0, 0};  // Key: key[0] is the character; 0 means key[1] is a scan code
  int column = 1;           // mouse events: 1-based cell
  int row = 1;
  uint8_t button = 0;       // MousePress, MouseRelease: one MouseButtonBit
  int8_t wheel = 0;         // MouseWheel: -1 up (away from the user), +1 down
  bool outside = false;     // MouseRelease: it happened outside the program's screen (the cell
                            // is the nearest one on the edge)

  static InputEvent Char(uint8_t c) { InputEvent e; e.key[0] = c; return e; }
  static InputEvent Extended(uint8_t scan) { InputEvent e; e.key[0] = 0; e.key[1] = scan; return e; }
  static InputEvent Mouse(Kind kind, int column, int row, uint8_t button = 0) {
    InputEvent e; e.kind = kind; e.column = column; e.row = row; e.button = button; return e;
  }
  static InputEvent Wheel(int column, int row, int8_t direction) {
    InputEvent e = Mouse(Kind::MouseWheel, column, row); e.wheel = direction; return e;
  }
};

}  // namespace orbis
