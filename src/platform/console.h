// The text console: the services a DOS text-mode program gets from the BIOS and its CRT library,
// on the in-memory text screen. Positions are 1-based and relative to the output window; the
// cursor goes to the next row after the window's right column, and the window scrolls up one row
// when the cursor passes its bottom row. Keys are read as the keyboard BIOS gives them: an
// extended key is 0 followed by its scan code, and the scan code counts as a waiting key.
//
// Input is pumped from the back end whenever the program looks at the keyboard or the mouse.
// Mouse reports are applied to the mouse driver one button change per look, so that a polling
// loop sees every press and release, as it would with a real driver. Waiting never spins: the
// blocking calls present the screen and then sleep in the back end.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_backend.h"
#include "platform/pointer_device.h"
#include "platform/text_screen.h"

namespace orbis {

constexpr uint16_t kStartupTextMode = 0x0003;  // 80 x 25 colour, the mode DOS starts in
constexpr uint16_t kProgramTextMode = 0x0103;  // 80 columns with the 8-pixel font: 43 or 50 rows

class Console {
 public:
  explicit Console(ConsoleBackend& backend);

  void AttachMouse(PointerDevice* mouse) { mouse_ = mouse; }
  ConsoleBackend& Backend() { return backend_; }

  // The attribute used by every write, clear and scroll; callers set it directly.
  uint8_t TextAttribute = 0x07;
  // While on, the character 3 (Ctrl+Break) read from the keyboard ends the program (code 255).
  bool BreakCheck = true;

  // kProgramTextMode opens the back end at 43 or 50 rows; any other mode gives the display back.
  // Returns false when the display could not be taken (the user quit the size notice).
  bool SetTextMode(uint16_t mode);
  uint16_t CurrentMode() const { return mode_; }

  void SetWindow(int left, int top, int right, int bottom);
  void ClearWindow();
  void PlaceCursor(int column, int row);
  int CursorColumn() const { return cursorColumn_ - windowLeft_ + 1; }
  int CursorRow() const { return cursorRow_ - windowTop_ + 1; }

  void WriteChar(uint8_t ch);
  void WriteText(std::string_view text, int width = 0);
  void WriteNumber(long long value, int width = 0);
  void EndLine();
  // Writes every byte as its glyph, the control bytes 7, 8, 10 and 13 included, so that text
  // from outside (a name in an image) can never move the cursor or beep.
  void WriteGlyphs(std::string_view text);

  bool KeyWaiting();
  uint8_t ReadKeyChar();
  void WaitMilliseconds(int ms);
  static uint8_t UpperCase(uint8_t ch) { return (ch >= 'a' && ch <= 'z') ? ch - 32 : ch; }

  // Video BIOS set-cursor-type: bit 5 of start hides the hardware cursor.
  void SetCursorShape(uint8_t start, uint8_t end);
  uint8_t CursorStart() const { return cursorStart_; }
  uint8_t CursorEnd() const { return cursorEnd_; }
  bool HardwareCursorVisible() const { return (cursorStart_ & 0x20) == 0; }

  // 0-based index of the window's right column and bottom row.
  int ScreenLastColumn() const { return windowRight_ - 1; }
  int ScreenLastRow() const { return windowBottom_ - 1; }

  // --- What the platform adds for waiting without spinning and for the mouse driver. ---
  // Reads what the back end has now, without waiting, and applies the mouse reports up to the
  // next button change (what a query of the mouse driver does).
  void PumpInput() { Pump(0, true); }
  // Whether a mouse report waits that the next look at the mouse would apply.
  bool MouseReportPending() const;
  // After a time in which the program did not look at the mouse (a modal editor, long work):
  // every waiting report is applied at once, so that the driver shows the state of now and no
  // click of that time is completed or replayed afterwards.
  void CatchUpMouse();
  // Presents the screen and blocks until a key or a mouse report is pending. Returns false once
  // input has ended for good.
  bool WaitForInput();
  // The same for a mouse report alone: keys that wait meanwhile do not end it (a loop that waits
  // for a button's release). Returns false once input has ended for good.
  bool WaitForMouseReport();
  // And for a key alone: mouse reports that come meanwhile wait for a look at the mouse.
  bool WaitForKey();
  bool InputClosed() const { return inputClosed_; }
  // Presents the screen if it changed.
  void Present();
  // Presents what was drawn during work (a message, a button) unless the screen went out less
  // than kWorkPresentIntervalMs ago, so that a fast loop cannot flood the terminal; a change held
  // back goes out with the next one or at the next wait.
  void PresentDuringWork();
  static constexpr uint64_t kWorkPresentIntervalMs = 30;

  TextScreen& Screen() { return screen_; }
  const TextScreen& Screen() const { return screen_; }

 private:
  void Pump(int timeoutMs, bool applyMouse);
  bool WaitUntil(bool keysCount, bool mouseCounts);
  void Accept(const std::vector<InputEvent>& events);
  void ApplyMouseReports();
  bool ReleaseMustWait() const;
  void AdvanceCursor();
  void NextRow();
  void ScrollWindowUp();
  void PutGlyph(uint8_t ch);

  ConsoleBackend& backend_;
  PointerDevice* mouse_ = nullptr;
  TextScreen screen_;
  uint16_t mode_ = kStartupTextMode;
  // Window and cursor in 1-based screen coordinates.
  int windowLeft_ = 1, windowTop_ = 1, windowRight_ = 80, windowBottom_ = 25;
  int cursorColumn_ = 1, cursorRow_ = 1;
  uint8_t cursorStart_ = 0x06, cursorEnd_ = 0x07;
  uint8_t startupAttribute_ = 0x07;
  std::deque<uint8_t> keys_;
  std::deque<InputEvent> mouseReports_;
  std::vector<InputEvent> incoming_;
  bool inputClosed_ = false;
  bool presentedCursorVisible_ = false;
  int presentedCursorColumn_ = 0, presentedCursorRow_ = 0;
  PointerView presentedPointer_;
  bool presentedOnce_ = false;
  uint64_t lastPresentMs_ = 0;
};

}  // namespace orbis
