// The screen follows the display's size while the program runs: a change between 50 and 43 rows
// draws everything again at the new size with the state kept. The screen after a resize must be
// cell for cell the one a program started at that size shows after the same inputs: the main
// screen with marks and images, the help, the name editor with what is typed, a waiting message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pane_fixture.h"
#include "screen/colours.h"

namespace orbis {
namespace {

using testing::PaneFixture;
using testing::ProgramHarness;

constexpr uint8_t kDown = 80, kRight = 77;

// What a test compares: the cells of every row and the hardware cursor (its place only while it
// is shown).
struct Seen {
  int rows = 0;
  std::vector<Cell> cells;
  bool cursorShown = false;
  int cursorColumn = 0, cursorRow = 0;
  bool operator==(const Seen& o) const {
    return rows == o.rows && cells == o.cells && cursorShown == o.cursorShown &&
           (!cursorShown || (cursorColumn == o.cursorColumn && cursorRow == o.cursorRow));
  }
};

Seen SeenOf(ProgramHarness& h) {
  Seen s;
  const TextScreen& screen = h.Con().Screen();
  s.rows = screen.rows;
  for (int r = 0; r < screen.rows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) s.cells.push_back(screen.At(c, r));
  // Each test has a scratch directory of its own name: the title's letters are left out.
  for (int c = 0; c < 35; ++c)
    if (s.cells[static_cast<size_t>(3 * kScreenColumns + c)].ch != ' ') s.cells[static_cast<size_t>(3 * kScreenColumns + c)].ch = '#';
  s.cursorShown = h.Con().HardwareCursorVisible();
  s.cursorColumn = h.Con().CursorColumn();
  s.cursorRow = h.Con().CursorRow();
  return s;
}

// The first row in which two screens differ, as text, for the failure message.
std::string FirstDifference(const Seen& a, const Seen& b) {
  if (a.rows != b.rows) return "rows " + std::to_string(a.rows) + " and " + std::to_string(b.rows);
  for (int r = 0; r < a.rows; ++r) {
    std::string x, y;
    bool differs = false;
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell& p = a.cells[static_cast<size_t>(r * kScreenColumns + c)];
      const Cell& q = b.cells[static_cast<size_t>(r * kScreenColumns + c)];
      x += static_cast<char>(p.ch);
      y += static_cast<char>(q.ch);
      differs = differs || !(p == q);
    }
    if (differs) return "row " + std::to_string(r + 1) + ":\n  " + x + "\n  " + y;
  }
  return "the cursor";
}

// "..", BIG (more than single density holds), F100 to F129, IA.ATR (place 33), C:.
void Directory() {
  PaneFixture::Files(30);
  PaneFixture::File("BIG", 800 * 125);
  PaneFixture::Image("IA.ATR", kSingleDensity, {10, 20, 30});
}

// The inputs that lead to the state a case looks at, in separate reads.
using Script = std::function<void(HeadlessBackend&)>;

void Keys(HeadlessBackend& b, const std::vector<int>& keys) {
  for (int k : keys) {
    if (k > 0xFF) b.ExtendedKey(static_cast<uint8_t>(k - 0x100), 1);
    else b.Key(static_cast<uint8_t>(k), 1);
  }
}
constexpr int Ext(uint8_t scan) { return 0x100 + scan; }

// Runs the script at `startRows`, then the resizes (each in a wait of its own), and looks at the
// screen once the program waits again.
Seen AfterResizes(int startRows, const std::vector<int>& resizes, const Script& script) {
  ProgramHarness h(startRows);
  Directory();
  Seen seen;
  h.AtIdle([&] { script(h.backend); });
  for (int rows : resizes) h.AtIdle([&h, rows] { h.backend.Resize(rows, 1); });
  h.AtIdle([&] { seen = SeenOf(h); });  // then the input ends, and with it the program
  h.Run();
  return seen;
}

TEST(Resize, EverythingIsDrawnAgainAtTheNewSizeWithTheStateKept) {
  struct Case {
    const char* name;
    Script script;
  };
  const Case cases[] = {
      {"the main screen: marks, an image shown, the thumb further down",
       [](HeadlessBackend& b) { Keys(b, {Ext(kDown), ' ', ' ', Ext(kDown), ' ', 'c', 'a', Ext(kDown)}); }},
      {"the image side active, a file of it marked",
       [](HeadlessBackend& b) {
         for (int i = 0; i < 32; ++i) b.ExtendedKey(kDown, 1);  // IA.ATR
         Keys(b, {Ext(kRight), Ext(kDown), ' '});
       }},
      {"the help, first page, over an image shown",
       [](HeadlessBackend& b) {
         for (int i = 0; i < 32; ++i) b.ExtendedKey(kDown, 1);
         Keys(b, {'h'});
       }},
      {"the help, second page", [](HeadlessBackend& b) { Keys(b, {' ', 'h', 'x'}); }},
      {"the name editor with a name half typed", [](HeadlessBackend& b) { Keys(b, {'f', 'g', 'a', 'm', '.', 'a'}); }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const Seen at43 = AfterResizes(43, {}, tc.script);
    const Seen at50 = AfterResizes(50, {}, tc.script);
    ASSERT_EQ(at43.rows, 43);
    ASSERT_EQ(at50.rows, 50);
    struct Path {
      int start;
      std::vector<int> resizes;
      const Seen& expected;
    };
    for (const Path& path : {Path{50, {43}, at43}, Path{43, {50}, at50}, Path{50, {43, 50}, at50},
                             Path{43, {50, 43, 50, 43}, at43}}) {
      SCOPED_TRACE("started at " + std::to_string(path.start) + ", resized " + std::to_string(path.resizes.size()) +
                   " times");
      const Seen after = AfterResizes(path.start, path.resizes, tc.script);
      EXPECT_TRUE(after == path.expected) << FirstDifference(after, path.expected);
    }
  }
}

// A message that waits is shown again at the new size and goes on waiting; the editor goes on
// with the name as it was typed.
TEST(Resize, AWaitingMessageGoesOnAndTheEditorKeepsItsName) {
  constexpr int kLookAtStep = 8;  // of the message's wait, after the resize
  auto markBigAndCreate = [](HeadlessBackend& b) { Keys(b, {Ext(kDown), ' ', 's'}); };
  std::vector<Seen> seen;
  int steps = 0;
  {
    ProgramHarness h(50);
    Directory();
    h.backend.onTimedWait = [&] {
      if (h.Text(h.Con().ScreenLastRow(), 9, 72).find("TOO BIG FOR SINGLE DENSITY") == std::string::npos) return;
      if (++steps == kLookAtStep) seen.push_back(SeenOf(h));
    };
    h.AtIdle([&] {
      markBigAndCreate(h.backend);
      h.backend.Resize(43, 350);  // during the wait
    });
    h.AtIdle([&] {
      h.backend.Keys("fgam");
      h.backend.Resize(50, 1);
      h.backend.Keys(".a\r", 1);
    });
    int rowsAtTheEnd = 0;
    h.AtIdle([&] { rowsAtTheEnd = h.Con().Screen().rows; h.backend.Key('q'); });
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(h.program.buttons.ImageFileName, "GAM     .A  ");
    EXPECT_EQ(rowsAtTheEnd, 50);
    EXPECT_EQ(h.idleCount, 3);
  }
  EXPECT_EQ(steps, 30);  // the wait went on to its end at the new size
  ProgramHarness h(43);
  Directory();
  int referenceSteps = 0;
  h.backend.onTimedWait = [&] {
    if (h.Text(h.Con().ScreenLastRow(), 9, 72).find("TOO BIG FOR SINGLE DENSITY") == std::string::npos) return;
    if (++referenceSteps == kLookAtStep) seen.push_back(SeenOf(h));
  };
  h.AtIdle([&] { markBigAndCreate(h.backend); });
  h.Run();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0] == seen[1]) << FirstDifference(seen[0], seen[1]);
  EXPECT_EQ(seen[0].cells[static_cast<size_t>(41 * kScreenColumns + 30)].attr, colours::kResultMessage);
}

}  // namespace
}  // namespace orbis
