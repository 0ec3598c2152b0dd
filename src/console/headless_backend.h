// A back end for tests: no display, a virtual clock, and a script of inputs. Each scripted input
// becomes available at its virtual time; a wait for input moves the clock on to the next one, so
// a three-second message costs a test nothing. A wait that would block with the script used up
// means input has ended; a test may add more input before that. Inputs due at the same time come
// in one read, as the bytes of one write to a terminal do. A scripted resize gives the program
// screen another number of rows (43 or 50) when its time comes; the read that meets it ends there.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "console/console_backend.h"

namespace orbis {

class HeadlessBackend : public ConsoleBackend {
 public:
  explicit HeadlessBackend(int rows = 50, bool mouse = true) : rows_(rows), mouse_(mouse) {}

  // --- Script. Each input is due `delayMs` after the one before it (or after now, when the
  // script was empty). ---
  void Key(uint8_t ch, uint64_t delayMs = 0);
  void Keys(std::string_view text, uint64_t delayMs = 0);  // each character one key
  void ExtendedKey(uint8_t scanCode, uint64_t delayMs = 0);
  void MouseMove(int column, int row, uint64_t delayMs = 0);
  void MousePress(int column, int row, uint8_t button, uint64_t delayMs = 0);
  void MouseRelease(int column, int row, uint8_t button, uint64_t delayMs = 0);
  // One wheel step: direction -1 up, +1 down.
  void MouseWheel(int column, int row, int8_t direction = +1, uint64_t delayMs = 0);
  // Press and release at a cell, 50 ms apart.
  void Click(int column, int row, uint8_t button, uint64_t delayMs = 0);
  // The display asks for `rows` rows from then on.
  void Resize(int rows, uint64_t delayMs = 0);
  bool ScriptEmpty() const { return script_.empty(); }

  // --- ConsoleBackend ---
  int Open() override { open_ = true; ++opens_; return rows_; }
  int ScreenRows() const override { return rows_; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Present(const TextScreen&, const CursorView& cursor, const PointerView& pointer) override {
    ++presents_; lastCursor_ = cursor; lastPointer_ = pointer;
  }
  void Beep() override { ++beeps_; }
  bool ReadInput(int timeoutMs, std::vector<InputEvent>& out) override;
  void Pause(int ms) override { now_ += static_cast<uint64_t>(ms < 0 ? 0 : ms); }
  uint64_t NowMs() override { return now_; }
  bool MouseAvailable() const override { return mouse_; }

  // --- What a test can look at. ---
  int Presents() const { return presents_; }
  int Opens() const { return opens_; }
  int Beeps() const { return beeps_; }
  const CursorView& LastCursor() const { return lastCursor_; }
  const PointerView& LastPointer() const { return lastPointer_; }
  void AdvanceClock(uint64_t ms) { now_ += ms; }

 private:
  struct Scripted {
    uint64_t at;
    InputEvent event;
    int resizeRows = 0;  // a resize in place of the event
  };
  void Add(const InputEvent& e, uint64_t delayMs, int resizeRows = 0);

  int rows_;
  bool mouse_;
  bool open_ = false;
  uint64_t now_ = 0;
  std::deque<Scripted> script_;
  int presents_ = 0, opens_ = 0, beeps_ = 0;
  CursorView lastCursor_;
  PointerView lastPointer_;
};

}  // namespace orbis
