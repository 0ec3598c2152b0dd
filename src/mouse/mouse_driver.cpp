/*
 * Keeps the state a DOS mouse driver would hold, fed by the console's pointer reports.
 * AnyMouseButtonDown pumps the console's input; reports enter through ApplyReport, which updates
 * position, buttons and wheel step, and Pointer copies out what the presentation draws. Without a
 * device the state-changing calls return early, so the fields keep their initial values.
 */
#include "mouse/mouse_driver.h"

#include <utility>

#include "console/console.h"
#include "dos/exit_chain.h"

namespace orbis {

const uint16_t ArrowCursorMasks[32] = {
    // screen mask
    0xFFFF, 0x8FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F,
    0x803F, 0x801F, 0x800F, 0x801F, 0x807F, 0x887F, 0xDC3F, 0xFC3F,
    // cursor mask
    0x0000, 0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00,
    0x3F80, 0x3FC0, 0x3FE0, 0x3E00, 0x3300, 0x2300, 0x0180, 0x0180,
};

MouseDriver::MouseDriver(Console& console, bool deviceAvailable)
    : console_(console), device_(deviceAvailable) {}

MouseDriver::~MouseDriver() {
  // The exit chain holds a bare pointer to this object, so the entry must go before the object
  // does.
  if (hookInstalled_) UnregisterExitProcedure(&MouseDriver::MouseExitHook, this);
}

void MouseDriver::Initialise() {
  ResetMouse();
  SetGraphicsCursor(1, 1, ArrowCursorMasks);
  if (!hookInstalled_) {
    RegisterExitProcedure(&MouseDriver::MouseExitHook, this);
    hookInstalled_ = true;
  }
}

void MouseDriver::MouseExitHook(void* driver) {
  auto* self = static_cast<MouseDriver*>(driver);
  // Cleared first, so the destructor does not unregister a hook that has already run and a later
  // Initialise can register it again.
  self->hookInstalled_ = false;
  self->ResetMouse();
}

void MouseDriver::ResetMouse() {
  // Set before the early return, so callers learn of a missing device too.
  MousePresent = device_;
  if (!device_) return;
  visible_ = false;
  buttons_ = 0;
  pressUnseen_ = false;
  wheelKept_ = false;
  reported_ = false;
  // The limits follow the current screen height: 25 rows give maxY_ 192 and a starting y_ of 96
  // (row 12 counted from 0).
  int rows = console_.Screen().rows;
  minX_ = 0;
  minY_ = 0;
  maxX_ = (kScreenColumns - 1) * 8;
  maxY_ = static_cast<uint16_t>((rows - 1) * 8);
  // The pointer comes back to the middle of the screen, on a cell.
  x_ = static_cast<uint16_t>((kScreenColumns / 2) * 8);
  y_ = static_cast<uint16_t>((rows / 2) * 8);
  screenMask_ = 0xFFFF;
  cursorMask_ = 0x7700;
}

void MouseDriver::ShowMouse() {
  if (device_) visible_ = true;
}

void MouseDriver::HideMouse() {
  if (device_) visible_ = false;
}

bool MouseDriver::AnyMouseButtonDown() {
  console_.PumpInput();
  // Buttons() also clears pressUnseen_, which lets a waiting release through at a later look.
  return (Buttons() & 7) != 0;
}

void MouseDriver::SetMouseLimits(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  if (!device_) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  minX_ = x1;
  maxX_ = x2;
  minY_ = y1;
  maxY_ = y2;
  // Narrower limits may leave the pointer outside, so it is pulled in at once.
  Clamp();
}

void MouseDriver::SetGraphicsCursor(uint8_t hotX, uint8_t hotY, const uint16_t* masks) {
  if (!device_) return;
  hotX_ = hotX;
  hotY_ = hotY;
  // Only the pointer is stored, so the caller's array must stay alive.
  graphicsMasks_ = masks;
}

void MouseDriver::SetTextCursor(uint16_t screenMask, uint16_t cursorMask) {
  if (!device_) return;
  screenMask_ = screenMask;
  cursorMask_ = cursorMask;
}

void MouseDriver::Clamp() {
  // Text-mode positions always stand on a cell.
  auto clamp = [](uint16_t v, uint16_t lo, uint16_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
  x_ = static_cast<uint16_t>(clamp(x_, minX_, maxX_) & ~7u);
  y_ = static_cast<uint16_t>(clamp(y_, minY_, maxY_) & ~7u);
  // Rounding down can fall below a limit that is not a multiple of 8: with minX_ 12, x_ 13 becomes
  // 8, then 16.
  if (x_ < minX_) x_ = static_cast<uint16_t>(x_ + 8);
  if (y_ < minY_) y_ = static_cast<uint16_t>(y_ + 8);
}

void MouseDriver::ApplyReport(const InputEvent& report) {
  if (!device_) return;
  reported_ = true;
  // Report cells count from 1; raising smaller values to 1 keeps the subtraction from wrapping in
  // 16 bits.
  int column = report.column < 1 ? 1 : report.column;
  int row = report.row < 1 ? 1 : report.row;
  x_ = static_cast<uint16_t>((column - 1) * 8);
  y_ = static_cast<uint16_t>((row - 1) * 8);
  Clamp();
  switch (report.kind) {
    case InputEvent::Kind::MousePress:
      buttons_ = static_cast<uint8_t>(buttons_ | (report.button & 7));
      pressUnseen_ = true;
      releasedOutside_ = false;
      break;
    case InputEvent::Kind::MouseRelease:
      buttons_ = static_cast<uint8_t>(buttons_ & ~(report.button & 7));
      releasedOutside_ = report.outside;
      break;
    case InputEvent::Kind::MouseWheel:
      if (report.wheel != 0) {
        // Taken after Clamp, so the step carries the limited position.
        wheel_ = WheelStep{x_, y_, report.wheel};
        wheelKept_ = true;
      }
      break;
    default:
      break;  // a move changes only the position
  }
}

bool MouseDriver::TakeWheelStep(WheelStep& step) {
  if (!wheelKept_) return false;
  step = wheel_;
  wheelKept_ = false;
  return true;
}

PointerView MouseDriver::Pointer() const {
  PointerView view;
  view.visible = device_ && visible_ && reported_;
  view.column0 = x_ / 8;
  view.row0 = y_ / 8;
  view.screenMask = screenMask_;
  view.cursorMask = cursorMask_;
  return view;
}

}  // namespace orbis
