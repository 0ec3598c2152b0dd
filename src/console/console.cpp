#include "console/console.h"

#include <cstdio>

#include "dos/exit_chain.h"

namespace orbis {
namespace {
// The most inputs the console holds that the program has not consumed: a wait that cannot take
// what is first in the queue, and the catching up after long work, read no further than this.
constexpr size_t kInputLimit = 4096;

using Kind = InputEvent::Kind;
}  // namespace

Console::Console(ConsoleBackend& backend) : backend_(backend) {
  screen_.rows = 25;
  screen_.Fill(' ', startupAttribute_);
}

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
  WholeScreenWindow();
  TextAttribute = startupAttribute_;
  screen_.Fill(' ', startupAttribute_);
  cursorColumn_ = 1;
  cursorRow_ = 1;
  return true;
}

void Console::WholeScreenWindow() {
  windowLeft_ = 1;
  windowTop_ = 1;
  windowRight_ = kScreenColumns;
  windowBottom_ = screen_.rows;
}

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

void Console::PlaceCursor(int column, int row) {
  int c = windowLeft_ + column - 1;
  int r = windowTop_ + row - 1;
  if (column < 1 || row < 1 || c > windowRight_ || r > windowBottom_) return;
  cursorColumn_ = c;
  cursorRow_ = r;
}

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
  if (!backend_.IsOpen() || followingRows_) return;  // a screen being drawn anew goes out whole
  CursorView cursor{HardwareCursorVisible(), cursorColumn_ - 1, cursorRow_ - 1};
  PointerView pointer = mouse_ ? mouse_->Pointer() : PointerView{};
  PointerView& lastPointer = presentedPointer_;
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

bool Console::FrontIsKey() const { return !input_.empty() && input_.front().event.kind == Kind::Key; }

bool Console::FrontIsMouse() const { return !input_.empty() && input_.front().event.kind != Kind::Key; }

bool Console::ReportMustWait(const QueuedInput& input) const {
  if (!mouse_ || input.late) return false;
  if (input.event.kind == Kind::MouseRelease) return mouse_->PressUnseen();
  if (input.event.kind == Kind::MouseWheel) return mouse_->WheelStepKept();
  return false;
}

void Console::Take(int timeoutMs, bool late) {
  if (!inputClosed_) {
    incoming_.clear();
    if (!backend_.ReadInput(timeoutMs, incoming_)) inputClosed_ = true;
    for (const InputEvent& e : incoming_) input_.push_back({e, late && e.kind != Kind::Key});
  }
  FollowScreenRows();
}

void Console::FollowScreenRows() {
  if (mode_ != kProgramTextMode || !backend_.IsOpen() || followingRows_) return;
  int rows = backend_.ScreenRows();
  rows = rows > kMaxScreenRows ? kMaxScreenRows : rows;
  if (rows < 1 || rows == screen_.rows) return;
  followingRows_ = true;
  for (int r = screen_.rows; r < rows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) screen_.At(c, r) = Cell{' ', startupAttribute_};
  screen_.rows = rows;
  screen_.dirty = true;
  // The output window is the whole screen at every look and wait; it stays so.
  WholeScreenWindow();
  if (cursorRow_ > rows) cursorRow_ = rows;
  if (resizeHandler_) resizeHandler_(resizeContext_);
  followingRows_ = false;
}

void Console::PumpInput() {
  Fill();
  ApplyMouseReports();
}

bool Console::MouseReportPending() const { return FrontIsMouse() && !ReportMustWait(input_.front()); }

void Console::CatchUpMouse() {
  for (size_t before = input_.size(); before < kInputLimit; before = input_.size()) {
    Take(0, true);
    if (input_.size() == before) break;
  }
}

void Console::ApplyMouseReports() {
  // Moves are applied freely; a button change or a wheel step ends the look, so that the next
  // look of a polling loop sees the state between it and the next one.
  while (FrontIsMouse()) {
    if (input_.front().late) {
      ApplyUnwatched(true);
      return;
    }
    if (ReportMustWait(input_.front())) return;
    const InputEvent e = input_.front().event;
    input_.pop_front();
    if (mouse_) mouse_->ApplyReport(e);
    if (e.kind != Kind::MouseMove) return;
  }
}

void Console::ApplyUnwatched(bool lateOnly) {
  // Positions and buttons as they end up; no wheel step is kept and every press counts as seen.
  bool applied = false;
  while (FrontIsMouse() && (!lateOnly || input_.front().late)) {
    const InputEvent e = input_.front().event;
    input_.pop_front();
    if (mouse_ && e.kind != Kind::MouseWheel) mouse_->ApplyReport(e);
    applied = true;
  }
  if (applied && mouse_) mouse_->Forget();
}

bool Console::KeyWaiting() {
  Fill();  // a look at the keyboard: a key counts only when nothing came before it
  if (BreakCheck && FrontIsKey() && !scanCodeNext_ && input_.front().event.key[0] == 3) ExitProgram(255);
  return FrontIsKey();
}

uint8_t Console::ReadKeyChar() {
  while (!KeyWaiting()) {
    if (!WaitForKey()) return 13;  // input has ended: Enter closes whatever asks for a key
  }
  const InputEvent& e = input_.front().event;
  if (e.key[0] == 0 && !scanCodeNext_) {
    scanCodeNext_ = true;  // the scan code still waits
    return 0;
  }
  const uint8_t c = e.key[0] == 0 ? e.key[1] : e.key[0];
  scanCodeNext_ = false;
  input_.pop_front();
  return c;
}

bool Console::WaitForInput() {
  // What is first in the queue and cannot be applied yet (a release before its press was seen, a
  // wheel step before the last was taken) is nothing new: the wait goes on until more arrives.
  while (!FrontIsKey() && !MouseReportPending()) {
    if (inputClosed_) return false;
    if (input_.size() >= kInputLimit) return true;
    Present();
    Take(-1, false);
  }
  return true;
}

bool Console::WaitForKey() {
  for (;;) {
    ApplyUnwatched(false);  // nobody looks at the mouse meanwhile
    if (FrontIsKey()) return true;
    if (inputClosed_) return false;
    Present();
    Take(-1, false);
  }
}

void Console::WaitMilliseconds(int ms) {
  Present();
  // Nothing is taken in meanwhile: what arrives waits for the next look.
  if (ms > 0) backend_.Pause(ms);
  FollowScreenRows();
}

}  // namespace orbis
