// Draws the PC pane of a 10,000-entry list with the cursor on the last entry, and moves the cursor
// from the last entry to the first by Page Up, drawing the pane after every step as the main loop
// does. Beside it, in the same run, a floor that writes the same 25 rows of cells straight into
// the screen (the row text formatted with snprintf, the cells stored directly). Prints the time
// per redraw and per step and their ratio to the floor; the target is 3x.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/headless_backend.h"
#include "panes/directory_scan.h"
#include "panes/pane_display.h"
#include "panes/pane_focus.h"
#include "panes/pane_navigation.h"
#include "shell/program.h"

namespace {

using namespace orbis;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;
constexpr int kRedraws = 2000;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The floor: the 25 visible rows of the list, each formatted and stored as cells.
void FloorDraw(TextScreen& screen, const PcEntry* first, uint32_t cursorRow) {
  const PcEntry* e = first;
  for (int r = 1; r <= 25; ++r) {
    char text[40];
    if (e) {
      std::snprintf(text, sizeof text, "   %-12.*s %6d %4u %3u", static_cast<int>(e->name.View().size()),
                    e->name.View().data(), e->size, e->sectors128, e->sectors256);
    } else {
      std::snprintf(text, sizeof text, "%31s", "");
    }
    const uint8_t attr = static_cast<uint32_t>(r) == cursorRow ? 0x1A : 0x0A;
    for (int c = 0; c < 31 && text[c]; ++c) screen.At(1 + c, 6 + r) = Cell{static_cast<uint8_t>(text[c]), attr};
    if (e) e = e->next;
  }
  screen.dirty = true;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/orbis-pane-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::filesystem::path dir = pattern;
  std::filesystem::current_path(dir);
  for (int i = 0; i < kFiles; ++i) std::ofstream("F" + std::to_string(10000 + i) + ".BIN") << "data";

  HeadlessBackend backend(50, false);
  Platform platform(backend);
  Program program(platform);
  program.console.SetTextMode(kProgramTextMode);
  ResetPanes(program);
  ScanDirectory(program);
  MoveToLast(program);

  // Redraws with the cursor on the last entry.
  auto t0 = Clock::now();
  for (int i = 0; i < kRedraws; ++i) DrawPcPane(program);
  auto t1 = Clock::now();
  const PcEntry* first = program.pc.list.cursor;
  for (uint32_t r = 1; r < program.pc.list.cursorRow; ++r) first = first->prev;
  for (int i = 0; i < kRedraws; ++i) FloorDraw(program.console.Screen(), first, program.pc.list.cursorRow);
  auto t2 = Clock::now();
  const double redraw = Ms(t0, t1) / kRedraws, floorRedraw = Ms(t1, t2) / kRedraws;

  // Page Up from the last entry to the first, one redraw per step.
  int steps = 0;
  auto t3 = Clock::now();
  while (program.pc.list.cursorRow + program.pc.list.scroll > 1) {
    MovePage(program, -1);
    DrawPcPane(program);
    ++steps;
  }
  auto t4 = Clock::now();
  MoveToLast(program);
  first = program.pc.list.cursor;
  for (uint32_t r = 1; r < program.pc.list.cursorRow; ++r) first = first->prev;
  for (int i = 0; i < steps; ++i) {
    for (int k = 0; k < 10 && first->prev; ++k) first = first->prev;
    FloorDraw(program.console.Screen(), first, 1);
  }
  auto t5 = Clock::now();
  const double step = Ms(t3, t4) / steps, floorStep = Ms(t4, t5) / steps;

  std::printf("pane draw, %d entries (..., %d files, C:)\n", program.pc.list.count, kFiles);
  std::printf("  redraw with the cursor on the last entry: %.4f ms, floor %.4f ms, ratio %.2fx (target 3x)\n", redraw,
              floorRedraw, redraw / floorRedraw);
  std::printf("  Page Up from last to first, %d steps: %.4f ms a step with its redraw, floor %.4f ms, ratio %.2fx (target 3x)\n",
              steps, step, floorStep, step / floorStep);

  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
