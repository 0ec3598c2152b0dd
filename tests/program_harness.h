// A whole program on the headless back end, for tests: a fresh temporary working directory
// (removed again afterwards), a scripted back end with a virtual clock (which the DOS services
// read too), the platform and the program object. Steps queued with AtIdle run, one each, whenever the program blocks waiting for
// input with nothing scripted; a step may look at the screen and script more input. When no step
// is left, input ends and the command loop returns as after QUIT. onTimedWait sees each step of
// a timed wait, such as that of a waiting message; onPresent each screen presented.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/headless_backend.h"
#include "scratch_directory.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace orbis::testing {

// The headless back end with a hook for the moments the program blocks with nothing scripted.
class ProbeBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  std::function<void()> onIdle;
  std::function<void()> onTimedWait;  // each step of a timed wait (WaitMilliseconds)
  std::function<void(const TextScreen&)> onPresent;  // each screen that reaches the display
  void Present(const TextScreen& screen, const CursorView& cursor, const PointerView& pointer) override {
    if (onPresent) onPresent(screen);
    HeadlessBackend::Present(screen, cursor, pointer);
  }
  bool ReadInput(int timeoutMs, std::vector<InputEvent>& out) override {
    if (timeoutMs < 0 && ScriptEmpty() && onIdle) onIdle();
    return HeadlessBackend::ReadInput(timeoutMs, out);
  }
  void Pause(int ms) override {
    if (onTimedWait) onTimedWait();
    HeadlessBackend::Pause(ms);
  }
};

struct ProgramHarness {
  explicit ProgramHarness(int rows = 50, bool mouse = true, size_t heapBytes = 16u << 20)
      : backend(rows, mouse), platform(backend, heapBytes), program(platform) {
    program.dos.SetClock([this] { return backend.NowMs(); });  // the DOS services on the virtual clock too
    backend.onIdle = [this] {
      if (idleSteps.empty()) return;
      auto step = std::move(idleSteps.front());
      idleSteps.pop_front();
      ++idleCount;
      step();
    };
  }

  void AtIdle(std::function<void()> step) { idleSteps.push_back(std::move(step)); }
  int Run() { return RunProgram(program); }

  Console& Con() { return program.console; }
  // 1-based column and row.
  const Cell& At(int column, int row) const { return program.console.Screen().At(column - 1, row - 1); }
  void Put(int column, int row, uint8_t ch) { program.console.Screen().At(column - 1, row - 1).ch = ch; }
  std::string Text(int row, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(At(c, row).ch);
    return s;
  }

  ScratchDirectory dir;
  ProbeBackend backend;
  Platform platform;
  Program program;
  std::deque<std::function<void()>> idleSteps;
  int idleCount = 0;
};

}  // namespace orbis::testing
