// The text console: the services a DOS text-mode program gets from the BIOS and its CRT library,
// on the in-memory text screen. Positions are 1-based and relative to the output window; the
// cursor goes to the next row after the window's right column, and the window scrolls up one row
// when the cursor passes its bottom row. Keys are read as the keyboard BIOS gives them: an
// extended key is 0 followed by its scan code, and the scan code counts as a waiting key.
//
// Input is taken from the back end whenever the program looks at the keyboard or the mouse and
// nothing taken before is left, and it acts in the order it arrived (see PumpInput). Waiting
// never spins: the blocking calls present the screen and then sleep in the back end. When the
// display changes size, the screen takes the rows it asks for at the next look or wait and the
// program draws it again (OnScreenResized).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_backend.h"
#include "console/pointer_device.h"
#include "console/text_screen.h"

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
  // The shape set last: a seam for tests.
  uint8_t CursorStart() const { return cursorStart_; }
  uint8_t CursorEnd() const { return cursorEnd_; }
  bool HardwareCursorVisible() const { return (cursorStart_ & 0x20) == 0; }

  // 0-based index of the window's right column and bottom row.
  int ScreenLastColumn() const { return windowRight_ - 1; }
  int ScreenLastRow() const { return windowBottom_ - 1; }

  // --- What the console adds for waiting without spinning and for the mouse driver. ---
  // Input is one queue, in the order it arrived, keys and mouse reports alike. It is filled from
  // the back end only when it has run empty (the terminal and the kernel hold the rest), so that
  // no input is ever dropped and memory stays bounded. A key waits only when it is first in the
  // queue, and a mouse report reaches the driver only when it is first: every input acts in the
  // order it came, whichever loop looks at it.
  //
  // A look at the mouse (every query of the driver): the reports first in the queue are applied
  // up to and including the next press, release or wheel step, so that a polling loop sees every
  // button change. A release waits until a query has seen its press, and a wheel step until the
  // one before it was taken.
  void PumpInput();
  // Whether a mouse report is first in the queue that the next look at the mouse would apply.
  bool MouseReportPending() const;
  // After long work, in which the program looked at no input: what arrived meanwhile is taken in
  // now (as far as the limit allows) and its mouse reports, when their turn comes, are applied all
  // at once, as a driver nobody asked would have followed them: no click or wheel step is made of
  // them. Keys keep their places.
  void CatchUpMouse();
  // Presents the screen and blocks until input is first in the queue that a look would take.
  // Returns false once input has ended for good.
  bool WaitForInput();
  // The same for a key alone, for a loop that reads only keys: the mouse reports before it are
  // applied as they come, and none of them makes a click or a wheel step.
  bool WaitForKey();
  bool InputClosed() const { return inputClosed_; }
  // Called when the display asks for another number of rows (a resized terminal), once the screen
  // has them, at a moment the program waits or looks at its input: it draws everything again.
  using ResizeHandler = void (*)(void* context);
  void OnScreenResized(ResizeHandler handler, void* context) { resizeHandler_ = handler; resizeContext_ = context; }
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
  // One input as the queue holds it; a late mouse report came during long work.
  struct QueuedInput {
    InputEvent event;
    bool late = false;
  };
  bool FrontIsKey() const;
  bool FrontIsMouse() const;
  bool ReportMustWait(const QueuedInput& input) const;
  // One read of the back end (timeoutMs 0: what is there, -1: until something arrives).
  void Take(int timeoutMs, bool late);
  void Fill() {
    if (input_.empty()) Take(0, false);
  }
  void ApplyMouseReports();
  void ApplyUnwatched(bool lateOnly);
  void FollowScreenRows();
  // The output window set to the whole screen, at its rows now.
  void WholeScreenWindow();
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
  std::deque<QueuedInput> input_;
  bool scanCodeNext_ = false;  // the first key's 0 was read: its scan code comes next
  std::vector<InputEvent> incoming_;
  bool inputClosed_ = false;
  ResizeHandler resizeHandler_ = nullptr;
  void* resizeContext_ = nullptr;
  bool followingRows_ = false;
  bool presentedCursorVisible_ = false;
  int presentedCursorColumn_ = 0, presentedCursorRow_ = 0;
  PointerView presentedPointer_;
  bool presentedOnce_ = false;
  uint64_t lastPresentMs_ = 0;
};

}  // namespace orbis
