// SELECT ALL over 10,000 files and a full double-density CREATE, run from the shell as the
// commands run them, each beside a floor measured in the same run: for SELECT ALL the walk alone
// (every entry of the list visited once, the first 64 files marked straight in their nodes), for
// CREATE the image engine alone writing the same files. The target is 2x. The result message of
// CREATE waits, on a real terminal; the headless back end's clock makes that wait cost nothing.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/headless_backend.h"
#include "image/image_writer.h"
#include "panes/directory_scan.h"
#include "panes/pane_focus.h"
#include "panes/pane_navigation.h"
#include "panes/selection.h"
#include "shell/image_commands.h"
#include "shell/program.h"

namespace {

using namespace orbis;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Setup {
  HeadlessBackend backend{50, false};
  Platform platform{backend};
  Program program{platform};
  Setup() {
    program.console.SetTextMode(kProgramTextMode);
    ResetPanes(program);
  }
};

// The floor of SELECT ALL: one walk over the list marking the first 64 files.
uint16_t WalkAlone(PcSide& pc) {
  uint16_t marked = 0;
  for (PcEntry* e = pc.list.first; e; e = e->next)
    if ((e->attr & (AttrDirectory | AttrDrive)) == 0 && e->selection == 0 && marked < 64) e->selection = ++marked;
  return marked;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/orbis-shell-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::filesystem::path dir = pattern;
  std::filesystem::current_path(dir);

  // SELECT ALL over 10,000 files.
  std::filesystem::create_directory("many");
  std::filesystem::current_path("many");
  for (int i = 0; i < 10000; ++i) std::ofstream("F" + std::to_string(10000 + i)) << "x";
  double selectAll = 1e9, walk = 1e9;
  {
    Setup s;
    ScanDirectory(s.program);
    for (int round = 0; round < 20; ++round) {
      ClearAll(s.program);
      auto t0 = Clock::now();
      SelectAll(s.program);
      auto t1 = Clock::now();
      for (PcEntry* e = s.program.pc.list.first; e; e = e->next) e->selection = 0;
      auto t2 = Clock::now();
      const uint16_t marked = WalkAlone(s.program.pc);
      auto t3 = Clock::now();
      if (marked != 64) return 2;
      for (PcEntry* e = s.program.pc.list.first; e; e = e->next) e->selection = 0;
      s.program.pc.PcSelectedCount = 0;
      s.program.pc.PcSelected128 = s.program.pc.PcSelected256 = 0;
      selectAll = std::min(selectAll, Ms(t0, t1));
      walk = std::min(walk, Ms(t2, t3));
    }
  }
  std::filesystem::current_path(dir);

  // A full double-density CREATE: 7 files of 706 sectors in all (101 sectors each and one of 100,
  // sizes whose selection estimate equals their sectors, so that all of them can be marked).
  std::filesystem::create_directory("full");
  std::filesystem::current_path("full");
  std::vector<ImageSource> sources;
  for (int i = 0; i < 7; ++i) {
    const int sectors = i < 6 ? 101 : 100;
    const std::string name = "PART" + std::to_string(i);
    std::ofstream(name, std::ios::binary) << std::string(static_cast<size_t>(sectors) * 253, static_cast<char>('a' + i));
    ImageSource s;
    s.name = name;
    s.size = sectors * 253;
    sources.push_back(s);
  }
  double create = 1e9, engine = 1e9;
  {
    Setup s;
    ScanDirectory(s.program);
    for (PcEntry* e = s.program.pc.list.first; e; e = e->next) {
      if (e->attr & (AttrDirectory | AttrDrive)) continue;
      s.program.pc.list.cursor = e;
      ToggleSelection(s.program);
    }
    if (s.program.pc.PcSelected256 != 706) return 3;
    for (int round = 0; round < 20; ++round) {
      auto t0 = Clock::now();
      CreateImage(s.program, kDoubleDensity);
      auto t1 = Clock::now();
      NoProgress quiet;
      if (WriteImage(s.program.dos, kDoubleDensity, "FLOOR   .ATR", sources, quiet).status != WriteStatus::kWritten) return 4;
      auto t2 = Clock::now();
      create = std::min(create, Ms(t0, t1));
      engine = std::min(engine, Ms(t1, t2));
    }
  }
  std::printf("shell commands (best of 20 runs each)\n");
  std::printf("  SELECT ALL over 10,000 files: %.3f ms, the walk alone %.3f ms, ratio %.2fx (target 2x)\n", selectAll,
              walk, selectAll / walk);
  std::printf("  CREATE DOUBLE of 706 sectors in 7 files: %.3f ms, the engine alone %.3f ms, ratio %.2fx (target 2x)\n",
              create, engine, create / engine);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
