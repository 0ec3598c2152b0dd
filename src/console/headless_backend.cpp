#include "console/headless_backend.h"

namespace orbis {

void HeadlessBackend::Add(const InputEvent& event, uint64_t delayMs, int resizeRows) {
  uint64_t base = script_.empty() ? now_ : script_.back().at;
  // Outside the screen, as a terminal reports it: a press or a wheel step only moves the pointer
  // to the edge, a release there is marked.
  InputEvent e = event;
  if (e.kind != InputEvent::Kind::Key && (e.column > kScreenColumns || e.row > rows_)) {
    if (e.kind == InputEvent::Kind::MousePress || e.kind == InputEvent::Kind::MouseWheel) e.kind = InputEvent::Kind::MouseMove;
    if (e.kind == InputEvent::Kind::MouseRelease) e.outside = true;
    e.column = e.column > kScreenColumns ? kScreenColumns : e.column;
    e.row = e.row > rows_ ? rows_ : e.row;
  }
  script_.push_back({base + delayMs, e, resizeRows});
}

void HeadlessBackend::Resize(int rows, uint64_t delayMs) { Add(InputEvent{}, delayMs, rows); }

void HeadlessBackend::Key(uint8_t ch, uint64_t delayMs) { Add(InputEvent::Char(ch), delayMs); }

void HeadlessBackend::Keys(std::string_view text, uint64_t delayMs) {
  for (char c : text) {
    Key(static_cast<uint8_t>(c), delayMs);
  }
}

void HeadlessBackend::ExtendedKey(uint8_t scanCode, uint64_t delayMs) {
  Add(InputEvent::Extended(scanCode), delayMs);
}

void HeadlessBackend::MouseMove(int column, int row, uint64_t delayMs) {
  Add(InputEvent::Mouse(InputEvent::Kind::MouseMove, column, row), delayMs);
}

void HeadlessBackend::MousePress(int column, int row, uint8_t button, uint64_t delayMs) {
  Add(InputEvent::Mouse(InputEvent::Kind::MousePress, column, row, button), delayMs);
}

void HeadlessBackend::MouseRelease(int column, int row, uint8_t button, uint64_t delayMs) {
  Add(InputEvent::Mouse(InputEvent::Kind::MouseRelease, column, row, button), delayMs);
}

void HeadlessBackend::MouseWheel(int column, int row, int8_t direction, uint64_t delayMs) {
  Add(InputEvent::Wheel(column, row, direction), delayMs);
}

void HeadlessBackend::Click(int column, int row, uint8_t button, uint64_t delayMs) {
  MousePress(column, row, button, delayMs);
  MouseRelease(column, row, button, 50);
}

bool HeadlessBackend::ReadInput(int timeoutMs, std::vector<InputEvent>& out) {
  if (script_.empty()) {
    // Input has ended only for a wait that would block for good; a timed wait just passes.
    if (timeoutMs > 0) now_ += static_cast<uint64_t>(timeoutMs);
    return timeoutMs >= 0;
  }
  uint64_t first = script_.front().at;
  if (first > now_) {
    if (timeoutMs < 0) {
      now_ = first;  // nothing happens until the next input: the clock jumps to it
    } else if (first <= now_ + static_cast<uint64_t>(timeoutMs)) {
      now_ = first;
    } else {
      now_ += static_cast<uint64_t>(timeoutMs);
      return true;
    }
  }
  while (!script_.empty() && script_.front().at <= now_) {
    const Scripted next = script_.front();
    script_.pop_front();
    if (next.resizeRows > 0) {
      rows_ = next.resizeRows;
      break;
    }
    out.push_back(next.event);
  }
  return true;
}

}  // namespace orbis
