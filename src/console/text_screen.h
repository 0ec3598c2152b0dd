// The program's video memory: 80 columns by 43 or 50 rows of cells, each a code page 437 byte and
// an attribute byte (background x 16 + foreground, bit 7 = blink). Everything the program draws
// lands here; the back ends only present it. Positions inside are 0-based.
#pragma once

#include <cstdint>
#include <cstring>

namespace orbis {

constexpr int kScreenColumns = 80;
constexpr int kMaxScreenRows = 50;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct TextScreen {
  int rows = 25;
  Cell cells[kMaxScreenRows][kScreenColumns];
  // Set by every change; cleared by whoever presents the screen.
  bool dirty = true;

  Cell& At(int column0, int row0) { return cells[row0][column0]; }
  const Cell& At(int column0, int row0) const { return cells[row0][column0]; }

  void Fill(uint8_t ch, uint8_t attr) {
    for (auto& row : cells)
      for (auto& c : row) c = Cell{ch, attr};
    dirty = true;
  }
};

}  // namespace orbis
