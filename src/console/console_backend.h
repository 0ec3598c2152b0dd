// How the text screen reaches a person (the terminal) or a test (the headless back end).
// A back end presents the screen, reports input events and keeps the clock. It never changes the
// program's state; the console and the mouse driver turn its events into BIOS and driver behaviour.
#pragma once

#include <cstdint>
#include <vector>

#include "console/input_event.h"
#include "console/text_screen.h"

namespace orbis {

// The hardware cursor as the video BIOS would show it.
struct CursorView {
  bool visible = false;
  int column0 = 0, row0 = 0;
};

// The mouse driver's text pointer while it is shown.
struct PointerView {
  bool visible = false;
  int column0 = 0, row0 = 0;
  uint16_t screenMask = 0xFFFF, cursorMask = 0x7700;
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Takes over the display for the program's text mode. Returns the screen rows to use (43 or
  // 50), or 0 when the user gave up waiting for a large enough terminal.
  virtual int Open() = 0;
  // The rows the program's screen should have now: those of Open until the display changes size
  // (a terminal resized from 50 rows to 45 asks for 43). It changes only inside ReadInput and
  // Pause; ReadInput then returns at once, so that a wait can redraw the screen at its new size.
  virtual int ScreenRows() const = 0;
  // Gives the display back as it was found. Safe to call twice and from the exit paths.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  virtual void Present(const TextScreen& screen, const CursorView& cursor, const PointerView& pointer) = 0;
  virtual void Beep() {}

  // Waits up to timeoutMs (0: just look, -1: until something arrives) and appends what the user
  // did to out. Returns false once input has ended for good (the script ran out, the terminal
  // hung up); later calls then return false at once, except that a wait with a timeout still
  // lets its time pass, so that timed waits keep their length.
  virtual bool ReadInput(int timeoutMs, std::vector<InputEvent>& out) = 0;
  // Lets about `ms` pass without taking any input (what arrives meanwhile stays where it is).
  virtual void Pause(int ms) = 0;

  virtual uint64_t NowMs() = 0;
  // Whether a pointing device reports through this back end.
  virtual bool MouseAvailable() const = 0;
};

}  // namespace orbis
