// The real program's console: the text screen on a POSIX terminal through ncursesw, keys and mouse
// reports read from the terminal directly.
//
// Open takes the terminal over (alternate screen, raw input without echo, keypad keys, xterm
// mouse tracking with SGR coordinates including motion) and decides the rows: 50 when the
// terminal has at least 50, else 43 when it has at least 43; 80 columns are needed. A terminal too
// small shows a notice with the size needed and the size found until it is enlarged (Q quits).
// A terminal type that is not known, or that cannot place the cursor (dumb), ends the program
// with a message on standard error and status 1.
// The program draws in the top-left 80 x rows cells. A resize chooses the rows again as Open does
// (ScreenRows; the program then draws its screen anew at them) and repaints everything, or shows
// the notice, naming 80 x 43, while the terminal is smaller than that.
//
// Close gives the terminal back as it was: main screen, cursor visible, mouse reporting off, the
// input modes of the start. It is registered on the exit chain at Open, so every end of the
// program runs it. Every ending signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGPIPE and
// the others of ending_signals.h) ends the program through the exit chain, with status 128 plus
// the signal, at the next look at the input or presentation; a second one ends it at once, the
// temporary files removed and the terminal restored from the handler. A hang-up of the terminal
// ends it too; a crash signal restores the terminal as far as a signal handler can and then takes
// its course.
//
// Job control: Ctrl+Z (a byte in raw input) and SIGTSTP give the terminal back as Close does and
// stop the process group; when continued in the foreground the program takes the terminal again
// (its modes, the alternate screen, keypad and mouse reporting) and repaints everything. SIGCONT
// after a stop the program did not see (SIGSTOP) also repaints. Continued in the background (bg,
// kill -CONT) it touches nothing of the terminal, and reads nothing from it, until a SIGCONT finds
// it in the foreground (fg sends one). A SIGTSTP ignored at the start stays ignored.
//
// Waiting costs no CPU: ReadInput sleeps in poll() on the terminal and the signal pipe. The
// handlers of all these signals are in terminal_signals.h.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console_backend.h"
#include "console/terminal_keys.h"
#include "console/text_screen.h"

namespace orbis {

// The cell shown under the mouse pointer: (cell AND screenMask) XOR cursorMask, with the
// character in the low byte and the attribute in the high byte.
inline Cell PointerOverlay(Cell cell, uint16_t screenMask, uint16_t cursorMask) {
  uint16_t word = static_cast<uint16_t>(cell.ch | (cell.attr << 8));
  word = static_cast<uint16_t>((word & screenMask) ^ cursorMask);
  return Cell{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  int Open() override;
  int ScreenRows() const override { return rows_; }
  void Close() override;
  bool IsOpen() const override { return open_; }
  void Present(const TextScreen& screen, const CursorView& cursor, const PointerView& pointer) override;
  void Beep() override;
  bool ReadInput(int timeoutMs, std::vector<InputEvent>& out) override;
  void Pause(int ms) override;
  uint64_t NowMs() override;
  bool MouseAvailable() const override { return mouseAvailable_; }

 private:
  static void CloseHook(void* backend);
  bool StartCurses();
  void LoadKeySequences();
  void TakeTerminalSize();
  bool LargeEnough() const;
  // The program's rows for the terminal's size, large enough: 50 where it has them, else 43.
  void ChooseRows();
  // The terminal's size taken again: the rows chosen anew when it is large enough, then a repaint.
  void FollowTerminalSize();
  void ShowSizeNotice();
  void Repaint();
  void DrawScreen(bool all);
  // Waits up to timeoutMs for terminal bytes or a signal, feeding the decoder; false on hang-up.
  bool WaitAndRead(int timeoutMs, std::vector<InputEvent>& out);
  void HandleSignals();
  // Close's restore of the terminal, without ending the curses session.
  void GiveTerminalBack();
  // After a stop: the terminal taken over again and repainted in full.
  void TakeTerminalAgain(bool afterOwnStop);
  // After SIGCONT: TakeTerminalAgain in the foreground; in the background nothing (away_).
  void ResumeIfForeground();
  // Ctrl+Z or SIGTSTP: the terminal given back, the process group stopped, then taken again.
  void StopAndContinue();
  [[noreturn]] void EndOnHangUp();

  bool open_ = false;
  bool mouseAvailable_ = false;
  bool unicode_ = false;
  bool tooSmall_ = false;
  bool away_ = false;           // continued in the background: the terminal is another's
  bool givenBack_ = false;      // the terminal was given back before a stop of the program's own
  int rows_ = 0;                // the program's rows, decided at Open and at each resize
  int termRows_ = 0, termColumns_ = 0;
  int colours_ = 0;
  int colourPairs_ = 0;
  void* screenHandle_ = nullptr;  // the curses SCREEN
  struct termios savedModes_ {};
  bool haveSavedModes_ = false;
  TerminalKeyDecoder decoder_;
  uint64_t pendingSinceMs_ = 0;   // when an incomplete key sequence began waiting
  // What was last presented, to repaint after a resize, and what the terminal shows now.
  TextScreen last_;
  CursorView lastCursor_;
  PointerView lastPointer_;
  bool havePresented_ = false;
  Cell shown_[kMaxScreenRows][kScreenColumns];
  bool shownValid_ = false;
  int shownRows_ = 0;  // the rows of shown_ that hold what the terminal shows
};

}  // namespace orbis
