// A program in its text mode on the headless back end, in a fresh scratch directory, for tests
// that run the panes' operations directly: files and images made on the spot, a scan, and the
// screen and the state read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dos/short_names.h"
#include "image/image_writer.h"
#include "image_test_support.h"
#include "panes/directory_scan.h"
#include "panes/pane_display.h"
#include "panes/pane_focus.h"
#include "panes/pane_navigation.h"
#include "panes/selection.h"
#include "program_harness.h"
#include "screen/button_panel.h"
#include "screen/screen_layout.h"

namespace orbis::testing {

struct PaneFixture : ::testing::Test {
  ProgramHarness h{50};
  Program& p = h.program;

  void SetUp() override {
    ASSERT_TRUE(h.Con().SetTextMode(kProgramTextMode));
    h.Con().BreakCheck = false;
    DrawTitleScreen(p);
    DrawPaneFrames(p, 1, 0);
    ResetPanes(p);
  }

  static void File(const std::string& name, size_t bytes) {
    imagetest::WriteHostFile(name, imagetest::PatternBytes(bytes));
  }
  // Files F100, F101, ... of 10 bytes each: sorted after "..", before any image named I*.
  static void Files(int count, const std::string& prefix = "F") {
    for (int i = 0; i < count; ++i) File(prefix + std::to_string(100 + i), 10);
  }
  // An image written by the engine holding files of these sizes (named A0, A1, ...).
  static void Image(const std::string& name, Density density, const std::vector<size_t>& sizes) {
    Dos dos;
    std::vector<ImageSource> sources;
    for (size_t i = 0; i < sizes.size(); ++i) {
      ImageSource s;
      s.name = "A" + std::to_string(i);
      File(s.name, sizes[i]);
      s.size = static_cast<int32_t>(sizes[i]);
      sources.push_back(s);
    }
    NoProgress quiet;
    std::string padded = name;
    PadBaseName(padded);
    ASSERT_EQ(WriteImage(dos, density, padded, sources, quiet).status, WriteStatus::kWritten);
    for (const ImageSource& s : sources) std::remove(s.name.c_str());
  }

  // A single-density image with no files (the engine writes none such): one written with a
  // file, its directory entry and VTOC count put back to an empty disk's.
  static void EmptyImage(const std::string& name) {
    Image(name, kSingleDensity, {10});
    std::vector<uint8_t> bytes = imagetest::ReadHostFile(name);
    const DensityLayout& l = LayoutOf(kSingleDensity);
    std::fill_n(bytes.begin() + DirectoryEntryRecord(l, 0) * kRecordSize, kEntrySize, 0);
    const size_t vtoc = l.vtocRecord * kRecordSize;
    bytes[vtoc + 3] = 708 & 0xFF;
    bytes[vtoc + 4] = 708 >> 8;
    imagetest::WriteHostFile(name, bytes);
  }

  void Scan() { ScanDirectory(p); }
  PcEntry* Entry(std::string_view name) {
    for (PcEntry* e = p.pc.list.first; e; e = e->next)
      if (e->name.View() == name) return e;
    return nullptr;
  }
  // The PC cursor stepped down from the first entry to `name`.
  void CursorTo(std::string_view name) {
    MoveToFirst(p);
    while (p.pc.list.cursor && p.pc.list.cursor->name.View() != name && p.pc.list.cursor->next) MoveCursor(p, +1);
    ASSERT_EQ(p.pc.list.cursor->name.View(), name);
  }
  // The PC cursor onto the image `name` and the image pane made active; false when it cannot be.
  bool IntoImage(std::string_view name) {
    CursorTo(name);
    DrawPcPane(p);
    return ActivateImageSide(p);
  }
  uint32_t Place() const { return p.pc.list.cursorRow + p.pc.list.scroll; }
  std::string Text(int row, int from, int to) const { return h.Text(row, from, to); }
  const Cell& At(int column, int row) const { return h.At(column, row); }
};

}  // namespace orbis::testing
