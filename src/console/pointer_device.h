// What the console needs of the mouse driver that sits above it: the console hands it each mouse
// report of the back end in its turn (one button change or wheel step per look) and overlays its
// text pointer when it presents the screen. The driver implements this; the console knows
// nothing more of it.
#pragma once

#include "console/console_backend.h"
#include "console/input_event.h"

namespace orbis {

class PointerDevice {
 public:
  virtual ~PointerDevice() = default;
  // One report of the device: a move, a press, a release or a wheel step.
  virtual void ApplyReport(const InputEvent& report) = 0;
  // The text pointer as the presentation overlays it.
  virtual PointerView Pointer() const = 0;
  // A press that no query has seen yet: its release waits for the next look.
  virtual bool PressUnseen() const = 0;
  // A wheel step kept and not yet taken: the next one waits for it.
  virtual bool WheelStepKept() const = 0;
  // After reports that nobody looked at: their presses count as seen.
  virtual void Forget() = 0;
};

}  // namespace orbis
