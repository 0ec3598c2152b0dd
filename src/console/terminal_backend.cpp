#include "console/terminal_backend.h"

#include <curses.h>
#include <term.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <poll.h>
#include <string_view>
#include <vector>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/terminal_colours.h"
#include "console/terminal_signals.h"
#include "dos/cp437.h"
#include "dos/exit_chain.h"

namespace orbis {
namespace {

constexpr int kNeededColumns = 80;
constexpr int kSmallRows = 43;
constexpr int kLargeRows = 50;
constexpr char kMouseOn[] = "\033[?1003h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1003l\033[?1006l\033[?1000l\033[?1002l";

constexpr uint8_t kStopKey = 26;  // Ctrl+Z: raw input delivers it as a byte, not as SIGTSTP

// Takes every Ctrl+Z out of the events; whether there was one.
bool TakeStopKeys(std::vector<InputEvent>& events) {
  if (!StopsCaught()) return false;  // stops are ignored: Ctrl+Z is an ordinary key
  size_t kept = 0;
  for (const InputEvent& e : events)
    if (!(e.kind == InputEvent::Kind::Key && e.key[0] == kStopKey)) events[kept++] = e;
  bool found = kept != events.size();
  events.resize(kept);
  return found;
}

// A terminfo string without its padding ($<5> and the like), or empty.
std::string TerminalString(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close) { p = close; continue; }
    }
    out += *p;
  }
  return out;
}

void ArmRestore(const struct termios& modes) {
  std::string bytes = kMouseOff;
  for (const char* cap : {"sgr0", "rmkx", "cnorm", "rmcup"}) bytes += TerminalString(cap);
  ArmEmergencyRestore(bytes, modes);
}

bool TerminalNameHasMouse(const char* term) {
  if (term == nullptr) return false;
  std::string_view t(term);
  for (std::string_view family : {"xterm", "tmux", "screen", "rxvt", "alacritty", "kitty", "foot",
                                  "wezterm", "vte", "gnome", "konsole", "iterm", "putty", "mintty", "st-"}) {
    if (t.substr(0, family.size()) == family) return true;
  }
  return false;
}

// The terminal type as a message names it: from the environment, so any byte but printable
// ASCII (an escape sequence among them) is shown as ?.
std::string ShownTerminalType() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "(none)";
  std::string shown(term);
  for (char& ch : shown)
    if (ch < 0x20 || ch > 0x7E) ch = '?';
  return shown;
}

bool IsQuitKey(const InputEvent& e) {
  return e.kind == InputEvent::Kind::Key && (e.key[0] == 'q' || e.key[0] == 'Q' || e.key[0] == 3);
}

}  // namespace

TerminalBackend::TerminalBackend() {
  mouseAvailable_ = TerminalNameHasMouse(std::getenv("TERM"));
  if (!mouseAvailable_ && isatty(STDOUT_FILENO)) {
    // The terminal description may still name a mouse key string.
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) == OK) {
      mouseAvailable_ = !TerminalString("kmous").empty();
      del_curterm(cur_term);
    }
  }
}

TerminalBackend::~TerminalBackend() { Close(); }

void TerminalBackend::CloseHook(void* backend) { static_cast<TerminalBackend*>(backend)->Close(); }

uint64_t TerminalBackend::NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

bool TerminalBackend::StartCurses() {
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    std::fprintf(stderr, "orbisdisk: the terminal type %s is not known\n", ShownTerminalType().c_str());
    return false;
  }
  set_term(screen);
  if (TerminalString("cup").empty()) {  // dumb, a printing terminal: no cell can be placed
    endwin();
    delscreen(screen);
    std::fprintf(stderr, "orbisdisk: the terminal type %s cannot place the cursor\n", ShownTerminalType().c_str());
    return false;
  }
  screenHandle_ = screen;
  typeahead(-1);  // input is read by the back end itself: a refresh must never stop half-way
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  const char* codeset = nl_langinfo(CODESET);
  unicode_ = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  HighByteTable highBytes;
  if (!unicode_ && SingleByteCharactersOfLocale(highBytes)) decoder_.UseSingleByteCharacters(highBytes);
  colours_ = 0;
  colourPairs_ = 0;
  if (has_colors() && start_color() == OK) {
    colourPairs_ = COLOR_PAIRS;
    if (COLORS >= 16 && COLOR_PAIRS > 8 * 16) colours_ = 16;
    else if (COLORS >= 8) colours_ = 8;
    // Pair 0 is the terminal's default pair: on 8 colours it is made white on black.
    if (colours_ == 8) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    int pairs = colours_ >= 16 ? 1 + 8 * 16 : colours_ == 8 ? 64 : 0;
    for (int pair = 1; pair < pairs && pair < colourPairs_; ++pair) {
      int fg = 0, bg = 0;
      ColoursOfPair(pair, colours_, fg, bg);
      init_extended_pair(pair, fg, bg);
    }
  }
  LoadKeySequences();
  return true;
}

void TerminalBackend::LoadKeySequences() {
  struct Named {
    const char* cap;
    InputEvent key;
  };
  const Named keys[] = {
      {"kcuu1", InputEvent::Extended(72)}, {"kcud1", InputEvent::Extended(80)},
      {"kcub1", InputEvent::Extended(75)}, {"kcuf1", InputEvent::Extended(77)},
      {"khome", InputEvent::Extended(71)}, {"kend", InputEvent::Extended(79)},
      {"kpp", InputEvent::Extended(73)},   {"knp", InputEvent::Extended(81)},
      {"kich1", InputEvent::Extended(82)}, {"kdch1", InputEvent::Extended(83)},
      {"kf1", InputEvent::Extended(59)},   {"kf2", InputEvent::Extended(60)},
      {"kf3", InputEvent::Extended(61)},   {"kf4", InputEvent::Extended(62)},
      {"kf5", InputEvent::Extended(63)},   {"kf6", InputEvent::Extended(64)},
      {"kf7", InputEvent::Extended(65)},   {"kf8", InputEvent::Extended(66)},
      {"kf9", InputEvent::Extended(67)},   {"kf10", InputEvent::Extended(68)},
      {"kf11", InputEvent::Extended(133)}, {"kf12", InputEvent::Extended(134)},
      {"kent", InputEvent::Char(13)},
  };
  for (const Named& k : keys) {
    std::string bytes = TerminalString(k.cap);
    if (!bytes.empty()) decoder_.AddKeySequence(bytes, k.key);
  }
}

void TerminalBackend::TakeTerminalSize() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS))
    resizeterm(ws.ws_row, ws.ws_col);
  termRows_ = LINES;
  termColumns_ = COLS;
}

bool TerminalBackend::LargeEnough() const { return termColumns_ >= kNeededColumns && termRows_ >= kSmallRows; }

void TerminalBackend::ChooseRows() {
  rows_ = termRows_ >= kLargeRows ? kLargeRows : kSmallRows;
  decoder_.SetArea(kNeededColumns, rows_);
}

void TerminalBackend::FollowTerminalSize() {
  TakeTerminalSize();
  if (LargeEnough()) ChooseRows();
  Repaint();
}

void TerminalBackend::ShowSizeNotice() {
  char needed[96], found[64];
  std::snprintf(needed, sizeof needed, "orbisdisk needs a terminal of at least %d x %d characters;",
                kNeededColumns, kSmallRows);
  std::snprintf(found, sizeof found, "this one is %d x %d.", termColumns_, termRows_);
  const std::string phrases[] = {needed, found, "Enlarge it, or press Q to quit."};
  // Whole phrases to a line as far as they fit, so that no size is split.
  std::vector<std::string> noticeLines;
  for (const std::string& p : phrases) {
    if (!noticeLines.empty() && static_cast<int>(noticeLines.back().size() + 1 + p.size()) <= termColumns_) noticeLines.back() += " " + p;
    else noticeLines.push_back(p);
  }
  erase();
  attrset(A_NORMAL);
  int row = termRows_ > static_cast<int>(noticeLines.size()) ? (termRows_ - static_cast<int>(noticeLines.size())) / 2 : 0;
  for (const std::string& line : noticeLines) {
    int left = termColumns_ > static_cast<int>(line.size()) ? (termColumns_ - static_cast<int>(line.size())) / 2 : 0;
    mvaddstr(row, left, line.c_str());
    row += (static_cast<int>(line.size()) + termColumns_ - 1) / (termColumns_ > 0 ? termColumns_ : 1);
  }
  curs_set(0);
  refresh();
  shownValid_ = false;
}

int TerminalBackend::Open() {
  if (open_) return rows_;
  if (tcgetattr(STDIN_FILENO, &savedModes_) == 0) haveSavedModes_ = true;
  InstallTerminalSignals();
  if (!StartCurses()) {  // the terminal cannot be driven at all: a failure, not a choice
    RemoveTerminalSignals();
    ExitProgram(1);
  }
  open_ = true;
  RegisterExitProcedure(&TerminalBackend::CloseHook, this);
  if (haveSavedModes_) ArmRestore(savedModes_);
  rows_ = 0;
  tooSmall_ = false;
  away_ = false;
  givenBack_ = false;
  shownValid_ = false;
  havePresented_ = false;
  erase();
  refresh();
  if (mouseAvailable_) WriteToTerminal(kMouseOn, sizeof kMouseOn - 1);
  TakeTerminalSize();
  decoder_.SetArea(kNeededColumns, kSmallRows);
  while (!LargeEnough()) {
    ShowSizeNotice();
    std::vector<InputEvent> events;
    if (!WaitAndRead(-1, events)) EndOnHangUp();
    if (decoder_.Pending()) {
      if (!WaitAndRead(kEscapeDelayMs, events)) EndOnHangUp();
      decoder_.Flush(events);
    }
    bool stop = TakeStopKeys(events);
    for (const InputEvent& e : events) {
      if (IsQuitKey(e)) {
        Close();
        return 0;
      }
    }
    if (stop) StopAndContinue();
    HandleSignals();
  }
  ChooseRows();
  clear();
  refresh();
  return rows_;
}

void TerminalBackend::GiveTerminalBack() {
  // Also from the background (a program stopped from outside and continued there that ends now):
  // SIGTTOU is held off, so that the terminal is given back whole.
  const sigset_t before = HoldBackgroundOutputStops();
  WriteToTerminal(kMouseOff, sizeof kMouseOff - 1);
  std::string keypadOff = TerminalString("rmkx");
  WriteToTerminal(keypadOff.data(), keypadOff.size());
  attrset(A_NORMAL);
  curs_set(1);
  endwin();
  if (haveSavedModes_) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes_);
  DisarmEmergencyRestore();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalBackend::ResumeIfForeground() {
  // Continued in the background (kill -CONT, bg) the terminal belongs to another process group:
  // nothing of it is touched until the program is continued in the foreground (fg).
  if (!InForeground()) {
    away_ = true;
    return;
  }
  const bool afterOwnStop = givenBack_;
  away_ = false;
  givenBack_ = false;
  TakeTerminalAgain(afterOwnStop);
}

void TerminalBackend::TakeTerminalAgain(bool afterOwnStop) {
  // While stopped the shell had the terminal: the modes it left are the ones to give back at the
  // end. After a stop the program did not see coming (SIGSTOP) they are still the program's own.
  if (afterOwnStop && tcgetattr(STDIN_FILENO, &savedModes_) == 0) haveSavedModes_ = true;
  if (haveSavedModes_) ArmRestore(savedModes_);
  // What the terminal went through meanwhile is not known (another program may have left the
  // alternate screen): the take-over is made anew from the given-back state.
  if (!isendwin()) endwin();
  reset_prog_mode();
  refresh();  // after endwin: the alternate screen and the program's modes again
  std::string keypadOn = TerminalString("smkx");
  WriteToTerminal(keypadOn.data(), keypadOn.size());
  if (mouseAvailable_) WriteToTerminal(kMouseOn, sizeof kMouseOn - 1);
  FollowTerminalSize();
}

void TerminalBackend::StopAndContinue() {
  if (!away_) {  // in the background the terminal is not the program's to give back
    GiveTerminalBack();
    givenBack_ = true;
  }
  StopProcessGroup();
  // The SIGCONT that woke the program is answered here, not once more by HandleSignals.
  SignalNotes notes = ReadSignalNotes();
  if (const int sig = EndingSignalNoted(); sig != 0) ExitProgram(128 + sig);
  ResumeIfForeground();
  if (notes.stopped) StopAndContinue();
}

void TerminalBackend::Close() {
  if (!open_) return;
  open_ = false;
  UnregisterExitProcedure(&TerminalBackend::CloseHook, this);
  if (!(away_ && givenBack_)) GiveTerminalBack();  // given back already before a stop: nothing to do
  // Without an alternate screen the program's last screen would stay above the prompt: the
  // terminal is left cleared instead, as the text mode of the start comes back cleared.
  if (TerminalString("rmcup").empty()) {
    const std::string clearScreen = TerminalString("clear");
    WriteToTerminal(clearScreen.data(), clearScreen.size());
  }
  delscreen(static_cast<SCREEN*>(screenHandle_));
  screenHandle_ = nullptr;
  RemoveTerminalSignals();
}

void TerminalBackend::Beep() {
  if (open_) beep();
}

void TerminalBackend::Repaint() {
  tooSmall_ = !LargeEnough();
  clear();  // the next refresh rewrites every cell of the terminal
  if (tooSmall_) {
    ShowSizeNotice();
    return;
  }
  shownValid_ = false;
  if (havePresented_) DrawScreen(true);
  else refresh();
}

void TerminalBackend::DrawScreen(bool all) {
  const int pairLimit = colourPairs_;
  // Until the program has drawn its screen at new rows, as much of the old one as fits.
  const int rows = last_.rows < rows_ ? last_.rows : rows_;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      Cell cell = last_.At(c, r);
      if (lastPointer_.visible && lastPointer_.column0 == c && lastPointer_.row0 == r)
        cell = PointerOverlay(cell, lastPointer_.screenMask, lastPointer_.cursorMask);
      if (!all && shownValid_ && r < shownRows_ && shown_[r][c] == cell) continue;
      shown_[r][c] = cell;
      TerminalStyle style = StyleOfAttribute(cell.attr, colours_);
      attr_t attrs = A_NORMAL;
      if (style.bold) attrs |= A_BOLD;
      if (style.blink) attrs |= A_BLINK;
      if (style.reverse) attrs |= A_REVERSE;
      int pair = ColourPairOf(style, colours_);
      if (pair >= pairLimit) {  // too few pairs: black on that background, else the default
        TerminalStyle black = style;
        black.foreground = 0;
        pair = ColourPairOf(black, colours_);
      }
      if (pair >= pairLimit) pair = 0;
      wchar_t glyph[2] = {0, 0};
      if (unicode_) {
        glyph[0] = static_cast<wchar_t>(Cp437ToUnicode(cell.ch));
      } else {
        Cp437Fallback fallback = Cp437ToFallback(cell.ch);
        glyph[0] = static_cast<unsigned char>(fallback.lineDrawing ? fallback.lineDrawing : fallback.ascii);
        if (fallback.lineDrawing) attrs |= A_ALTCHARSET;
      }
      cchar_t cch;
      if (setcchar(&cch, glyph, attrs, static_cast<short>(pair), nullptr) != OK) {
        glyph[0] = static_cast<unsigned char>(Cp437ToFallback(cell.ch).ascii);
        setcchar(&cch, glyph, attrs & ~A_ALTCHARSET, static_cast<short>(pair), nullptr);
      }
      mvadd_wch(r, c, &cch);
    }
  }
  shownValid_ = true;
  shownRows_ = rows;
  if (lastCursor_.visible && lastCursor_.row0 >= 0 && lastCursor_.row0 < rows && lastCursor_.column0 >= 0 &&
      lastCursor_.column0 < kScreenColumns) {
    leaveok(stdscr, FALSE);
    move(lastCursor_.row0, lastCursor_.column0);
    curs_set(1);
  } else {
    leaveok(stdscr, TRUE);
    curs_set(0);
  }
  refresh();
}

void TerminalBackend::Present(const TextScreen& screen, const CursorView& cursor, const PointerView& pointer) {
  last_ = screen;
  lastCursor_ = cursor;
  lastPointer_ = pointer;
  havePresented_ = true;
  if (!open_) return;
  HandleSignals();
  if (!tooSmall_ && !away_) DrawScreen(false);
}

void TerminalBackend::HandleSignals() {
  SignalNotes notes = ReadSignalNotes();
  if (const int sig = EndingSignalNoted(); sig != 0) ExitProgram(128 + sig);
  if (!open_) return;
  if (notes.stopped) {
    StopAndContinue();
  } else if (notes.continued) {
    ResumeIfForeground();  // stopped by SIGSTOP, or merely told to go on: a full repaint in front
  } else if (notes.resized && !away_) {
    FollowTerminalSize();
  }
}

void TerminalBackend::EndOnHangUp() { ExitProgram(128 + SIGHUP); }

bool TerminalBackend::WaitAndRead(int timeoutMs, std::vector<InputEvent>& out) {
  const int signalPipe = SignalPipe();
  // In the background a read would stop the program (SIGTTIN): only signals count, and a hang-up
  // of the terminal, which poll reports without a read.
  const short terminalEvents = away_ ? 0 : POLLIN;
  struct pollfd fds[2] = {{STDIN_FILENO, terminalEvents, 0}, {signalPipe, POLLIN, 0}};
  int ready = poll(fds, signalPipe >= 0 ? 2 : 1, timeoutMs);
  if (ready <= 0) return true;  // time is up, or a signal came (its byte is in the pipe)
  if (fds[0].revents & POLLIN) {
    char bytes[512];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0) return false;
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), out);
    if (decoder_.Pending()) pendingSinceMs_ = NowMs();
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    return false;
  }
  return true;
}

void TerminalBackend::Pause(int ms) {
  const uint64_t end = NowMs() + static_cast<uint64_t>(ms < 0 ? 0 : ms);
  for (uint64_t now = NowMs(); now < end; now = NowMs()) {
    struct pollfd signals = {SignalPipe(), POLLIN, 0};
    if (signals.fd >= 0) poll(&signals, 1, static_cast<int>(end - now));
    else usleep(static_cast<useconds_t>((end - now) * 1000));
    HandleSignals();
  }
}

bool TerminalBackend::ReadInput(int timeoutMs, std::vector<InputEvent>& out) {
  const uint64_t start = NowMs();
  const int rowsBefore = rows_;
  std::vector<InputEvent> events;
  bool looked = false;
  for (;;) {
    HandleSignals();
    if (TakeStopKeys(events)) StopAndContinue();
    if (rows_ != rowsBefore) {  // the program draws its screen at the new rows first
      out.insert(out.end(), events.begin(), events.end());
      return true;
    }
    uint64_t now = NowMs();
    if (decoder_.Pending() && now >= pendingSinceMs_ + kEscapeDelayMs) decoder_.Flush(events);
    if (!events.empty()) {
      if (!tooSmall_) {
        out.insert(out.end(), events.begin(), events.end());
        return true;
      }
      // While the notice stands the program cannot be seen: only Q (quit) counts, and the
      // releases of buttons pressed before, so that no button stays down.
      std::vector<InputEvent> releases;
      for (const InputEvent& e : events) {
        if (IsQuitKey(e)) ExitProgram(0);
        if (e.kind == InputEvent::Kind::MouseRelease) releases.push_back(e);
      }
      events.clear();
      if (!releases.empty()) {
        out.insert(out.end(), releases.begin(), releases.end());
        return true;
      }
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      uint64_t end = start + static_cast<uint64_t>(timeoutMs);
      if (looked && now >= end) return true;
      wait = now >= end ? 0 : static_cast<int>(end - now);
    }
    if (decoder_.Pending()) {
      uint64_t due = pendingSinceMs_ + kEscapeDelayMs;
      int escape = due > now ? static_cast<int>(due - now) : 0;
      wait = wait < 0 || escape < wait ? escape : wait;
    }
    looked = true;
    if (!WaitAndRead(wait, events)) EndOnHangUp();
  }
}

}  // namespace orbis
