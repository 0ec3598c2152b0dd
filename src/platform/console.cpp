/*
 * Draws into an in-memory screen through a window and cursor, and sorts back-end events into two
 * queues, key bytes and mouse reports. Writes change cells and set the dirty flag; Present hands
 * the result to the back end. Accept fills the queues for Pump and for both kinds of wait,
 * ReadKeyChar takes keys out, and ApplyMouseReports or CatchUpMouse passes reports to the mouse
 * driver. Window and cursor are kept in 1-based screen coordinates, hence the - 1 at each cell
 * access.
 */
#include "platform/console.h"

#include <cstdio>

#include "platform/exit_chain.h"

namespace orbis {
namespace {
constexpr size_t kKeyBufferLimit = 64;  // keys beyond this are dropped, like a full BIOS buffer
}

Console::Console(ConsoleBackend& backend) : backend_(backend) {
  screen_.rows = 25;
  screen_.Fill(' ', startupAttribute_);
}

// A failed open returns before anything is changed, so the old mode, window and screen contents
// stay.
bool Console::SetTextMode(uint16_t mode) {
  if (mode == kProgramTextMode) {
    int rows = backend_.Open();
    if (rows <= 0) return false;
    screen_.rows = rows < kMaxScreenRows ? rows : kMaxScreenRows;
  } else {
    backend_.Close();
    screen_.rows = 25;
  }
  mode_ = mode;
  windowLeft_ = 1;
  windowTop_ = 1;
  windowRight_ = kScreenColumns;
  // Needs the row count settled above, since the full window reaches down to the last row.
  windowBottom_ = screen_.rows;
  TextAttribute = startupAttribute_;
  screen_.Fill(' ', startupAttribute_);
  cursorColumn_ = 1;
  cursorRow_ = 1;
  return true;
}

// A window that is empty or leaves the screen is ignored whole; the old window and cursor stay.
void Console::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > screen_.rows || left > right ||
      top > bottom)
    return;
  windowLeft_ = left;
  windowTop_ = top;
  windowRight_ = right;
  windowBottom_ = bottom;
  cursorColumn_ = left;
  cursorRow_ = top;
}

void Console::ClearWindow() {
  for (int r = windowTop_; r <= windowBottom_; ++r)
    for (int c = windowLeft_; c <= windowRight_; ++c) screen_.At(c - 1, r - 1) = Cell{' ', TextAttribute};
  screen_.dirty = true;
  cursorColumn_ = windowLeft_;
  cursorRow_ = windowTop_;
}

// In a window starting at column 10, column 3 is screen column 10 + 3 - 1 = 12. A position outside
// the window leaves the cursor where it was.
void Console::PlaceCursor(int column, int row) {
  int c = windowLeft_ + column - 1;
  int r = windowTop_ + row - 1;
  if (column < 1 || row < 1 || c > windowRight_ || r > windowBottom_) return;
  cursorColumn_ = c;
  cursorRow_ = r;
}

// Rows are copied from the top down, so each is read before it is overwritten. A window of one row
// has nothing to copy and is just blanked.
void Console::ScrollWindowUp() {
  for (int r = windowTop_; r < windowBottom_; ++r)
    for (int c = windowLeft_; c <= windowRight_; ++c) screen_.At(c - 1, r - 1) = screen_.At(c - 1, r);
  for (int c = windowLeft_; c <= windowRight_; ++c) screen_.At(c - 1, windowBottom_ - 1) = Cell{' ', TextAttribute};
  screen_.dirty = true;
}

void Console::NextRow() {
  if (cursorRow_ < windowBottom_) {
    ++cursorRow_;
  } else {
    ScrollWindowUp();
  }
}

// The wrap comes at once, not with the next character: a glyph in the bottom right cell already
// scrolls the window.
void Console::AdvanceCursor() {
  if (cursorColumn_ < windowRight_) {
    ++cursorColumn_;
  } else {
    cursorColumn_ = windowLeft_;
    NextRow();
  }
}

void Console::PutGlyph(uint8_t ch) {
  screen_.At(cursorColumn_ - 1, cursorRow_ - 1) = Cell{ch, TextAttribute};
  screen_.dirty = true;
  AdvanceCursor();
}

void Console::WriteChar(uint8_t ch) {
  switch (ch) {
    case 7:
      backend_.Beep();
      break;
    case 8:
      if (cursorColumn_ > windowLeft_) --cursorColumn_;
      break;
    // Line feed keeps the column and carriage return keeps the row; EndLine does both.
    case 10:
      NextRow();
      break;
    case 13:
      cursorColumn_ = windowLeft_;
      break;
    default:
      PutGlyph(ch);
  }
}

// Padding goes in front, so 42 with width 5 is three blanks and 42. Text longer than the width is
// written uncut.
void Console::WriteText(std::string_view text, int width) {
  for (int i = static_cast<int>(text.size()); i < width; ++i) WriteChar(' ');
  for (char c : text) WriteChar(static_cast<uint8_t>(c));
}

void Console::WriteGlyphs(std::string_view text) {
  for (char c : text) PutGlyph(static_cast<uint8_t>(c));
}

void Console::WriteNumber(long long value, int width) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lld", value);
  WriteText(digits, width);
}

void Console::EndLine() {
  cursorColumn_ = windowLeft_;
  NextRow();
}

void Console::SetCursorShape(uint8_t start, uint8_t end) {
  cursorStart_ = start;
  cursorEnd_ = end;
}

void Console::Present() {
  if (!backend_.IsOpen()) return;
  CursorView cursor{HardwareCursorVisible(), cursorColumn_ - 1, cursorRow_ - 1};
  PointerView pointer = mouse_ ? mouse_->Pointer() : PointerView{};
  PointerView& lastPointer = presentedPointer_;
  // Position and masks count only while the pointer is shown: moving a hidden one changes nothing
  // on view. The cursor is compared the same way.
  bool pointerChanged = pointer.visible != lastPointer.visible ||
                        (pointer.visible && (pointer.column0 != lastPointer.column0 ||
                                             pointer.row0 != lastPointer.row0 ||
                                             pointer.cursorMask != lastPointer.cursorMask ||
                                             pointer.screenMask != lastPointer.screenMask));
  bool cursorChanged = cursor.visible != presentedCursorVisible_ ||
                       (cursor.visible && (cursor.column0 != presentedCursorColumn_ ||
                                           cursor.row0 != presentedCursorRow_));
  if (!screen_.dirty && !pointerChanged && !cursorChanged) return;
  presentedOnce_ = true;
  lastPresentMs_ = backend_.NowMs();
  backend_.Present(screen_, cursor, pointer);
  screen_.dirty = false;
  lastPointer = pointer;
  presentedCursorVisible_ = cursor.visible;
  presentedCursorColumn_ = cursor.column0;
  presentedCursorRow_ = cursor.row0;
}

void Console::PresentDuringWork() {
  if (presentedOnce_ && backend_.NowMs() - lastPresentMs_ < kWorkPresentIntervalMs) return;
  Present();
}

void Console::Accept(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::Key) {
      // Room for two bytes is asked of every key, so an extended key is never split: with 62 bytes
      // waiting any key fits, with 63 even a plain one is dropped.
      if (keys_.size() + 2 > kKeyBufferLimit) continue;
      keys_.push_back(e.key[0]);
      if (e.key[0] == 0) keys_.push_back(e.key[1]);
    } else {
      mouseReports_.push_back(e);
    }
  }
}

void Console::Pump(int timeoutMs, bool applyMouse) {
  if (!inputClosed_) {
    incoming_.clear();
    // Events delivered together with the end of input are still accepted below.
    if (!backend_.ReadInput(timeoutMs, incoming_)) inputClosed_ = true;
    Accept(incoming_);
  }
  if (applyMouse) ApplyMouseReports();
}

bool Console::MouseReportPending() const { return !mouseReports_.empty() && !ReleaseMustWait(); }

// Skips both the stop at a button change and the hold on releases, so the queue is empty when
// Forget is called.
void Console::CatchUpMouse() {
  Pump(0, false);
  while (!mouseReports_.empty()) {
    if (mouse_) mouse_->ApplyReport(mouseReports_.front());
    mouseReports_.pop_front();
  }
  if (mouse_) mouse_->Forget();
}

// Only the front report is tested. As reports keep their order, a held release also holds back
// everything behind it.
bool Console::ReleaseMustWait() const {
  return mouse_ && !mouseReports_.empty() && mouseReports_.front().kind == InputEvent::Kind::MouseRelease &&
         mouse_->PressUnseen();
}

void Console::ApplyMouseReports() {
  // Positions are applied freely; a button change ends this look, so that the next look of a
  // polling loop sees the state between this change and the next. A release waits until its
  // press has been seen by a query of the driver.
  while (!mouseReports_.empty() && !ReleaseMustWait()) {
    // With a move, a press and a release queued, one look applies the move and the press; the
    // release is left for a later look.
    InputEvent e = mouseReports_.front();
    mouseReports_.pop_front();
    if (mouse_) mouse_->ApplyReport(e);
    if (e.kind == InputEvent::Kind::MousePress || e.kind == InputEvent::Kind::MouseRelease) break;
  }
}

bool Console::KeyWaiting() {
  Pump(0, false);  // a look at the keyboard: mouse reports wait for a look at the mouse
  if (BreakCheck && !keys_.empty() && keys_.front() == 3) ExitProgram(255);
  return !keys_.empty();
}

uint8_t Console::ReadKeyChar() {
  // WaitForKey only queues the key; going round through KeyWaiting again puts it through the break
  // check too.
  while (!KeyWaiting()) {
    if (!WaitForKey()) return 13;  // input has ended: Enter closes whatever asks for a key
  }
  uint8_t c = keys_.front();
  keys_.pop_front();
  return c;
}

bool Console::WaitForInput() { return WaitUntil(true, true); }

bool Console::WaitForMouseReport() { return WaitUntil(false, true); }

bool Console::WaitForKey() { return WaitUntil(true, false); }

// The queues are tested before inputClosed_, so input left over from before the end still counts,
// and false means that nothing more can come.
bool Console::WaitUntil(bool keysCount, bool mouseCounts) {
  // What arrives is only taken in, not applied: the next look of the waiting loop sees it.
  // A release held back for its press is nothing new: the wait goes on until input arrives.
  while ((!keysCount || keys_.empty()) && (!mouseCounts || mouseReports_.empty() || ReleaseMustWait())) {
    if (inputClosed_) return false;
    Present();
    incoming_.clear();
    if (!backend_.ReadInput(-1, incoming_)) inputClosed_ = true;
    Accept(incoming_);
  }
  return true;
}

void Console::WaitMilliseconds(int ms) {
  Present();
  // The deadline is fixed once because ReadInput returns early when something arrives: if a key
  // comes after 40 of 100 ms, the next call waits up to 60. Closed input does not end the loop, as
  // the back end still lets a timed wait pass.
  uint64_t deadline = backend_.NowMs() + static_cast<uint64_t>(ms < 0 ? 0 : ms);
  // Reports that arrive meanwhile are kept for the next look; keys go into the keyboard buffer.
  for (uint64_t now = backend_.NowMs(); now < deadline; now = backend_.NowMs()) {
    incoming_.clear();
    if (!backend_.ReadInput(static_cast<int>(deadline - now), incoming_)) inputClosed_ = true;
    Accept(incoming_);
  }
}

}  // namespace orbis
