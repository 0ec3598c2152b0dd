// The resident mouse driver, emulated over the back end's mouse reports. Positions are driver
// units, 8 per text cell in both directions (cell column c, row r is x = (c-1)*8, y = (r-1)*8),
// always kept inside the limits. Buttons: bit 0 left, bit 1 right, bit 2 middle. Every query looks
// at the console's input first, as a call of the driver would see the latest state. Without a
// pointing device no button is ever down and the other calls change nothing.
//
// Beside the calls of a DOS driver it keeps the wheel step the terminal reported last, with the
// cell it happened on, for the command loop to take; the next step waits in the console's input
// until it is taken, so none is lost. After a reset the pointer stands in the middle of the screen
// and is drawn only once the terminal has reported a position.
#pragma once

#include <cstdint>

#include "console/console_backend.h"
#include "console/input_event.h"
#include "console/pointer_device.h"

namespace orbis {

class Console;

// The graphics pointer: a 16 x 16 arrow, screen mask then cursor mask, top row first.
extern const uint16_t ArrowCursorMasks[32];

// One step of the wheel: where the pointer stood and which way it turned (-1 up, +1 down).
struct WheelStep {
  uint16_t x = 0, y = 0;
  int8_t direction = 0;
};

class MouseDriver final : public PointerDevice {
 public:
  MouseDriver(Console& console, bool deviceAvailable);
  ~MouseDriver();

  // The layer's own start: reset, the arrow as graphics pointer, and MouseExitHook installed.
  void Initialise();

  bool MousePresent = false;

  void ResetMouse();
  void ShowMouse();
  void HideMouse();
  // The look: the reports waiting are applied (moves, and at most one button change or wheel
  // step), then whether a button is down. Buttons(), LookedX() and LookedY() read what it left.
  bool AnyMouseButtonDown();
  void SetMouseLimits(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
  void SetGraphicsCursor(uint8_t hotX, uint8_t hotY, const uint16_t* masks);
  void SetTextCursor(uint16_t screenMask, uint16_t cursorMask);
  // Resets the driver at the end of the program.
  static void MouseExitHook(void* driver);

  // The wheel step the last look kept (WheelStepKept), taken: false when none is kept.
  bool TakeWheelStep(WheelStep& step);
  // Whether the last release happened outside the program's screen (the click it ends is none).
  bool LastReleaseOutside() const { return releasedOutside_; }
  // Whether a wheel step is kept, as the last look left it (no look of its own).
  bool WheelStepKept() const override { return wheelKept_; }
  // The position as the last look left it, without a look of its own: where the report that
  // ended that look happened (for a completed click, its release).
  uint16_t LookedX() const { return x_; }
  uint16_t LookedY() const { return y_; }

  // --- For the console: one report of the device, and what the presentation overlays. ---
  void ApplyReport(const InputEvent& report) override;
  PointerView Pointer() const override;
  bool Shown() const { return visible_; }
  // The button state as the last look left it; reading it counts as seeing a press.
  uint8_t Buttons() const { pressUnseen_ = false; return buttons_; }
  // A press that no query has seen yet: its release waits, so that a click whose press and
  // release arrive together is still seen by a polling loop.
  bool PressUnseen() const override { return pressUnseen_; }
  void Forget() override { pressUnseen_ = false; }

 private:
  void Clamp();

  Console& console_;
  bool device_;
  bool hookInstalled_ = false;
  bool visible_ = false;
  uint16_t x_ = 0, y_ = 0;
  uint16_t minX_ = 0, minY_ = 0, maxX_ = 632, maxY_ = 392;
  uint8_t buttons_ = 0;
  mutable bool pressUnseen_ = false;
  uint16_t screenMask_ = 0xFFFF, cursorMask_ = 0x7700;
  uint8_t hotX_ = 0, hotY_ = 0;
  const uint16_t* graphicsMasks_ = nullptr;
  bool releasedOutside_ = false;
  bool reported_ = false;  // the terminal has reported a position since the reset
  WheelStep wheel_;
  bool wheelKept_ = false;
};

}  // namespace orbis
