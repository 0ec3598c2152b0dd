// Type-ahead and bursts: whatever arrives in one read of the terminal, keys and mouse reports
// mixed, is carried out whole and in the order it came, as if each input had come on its own; and
// the console takes input from the back end only as fast as the program consumes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pane_fixture.h"

namespace orbis {
namespace {

using testing::PaneFixture;
using testing::ProgramHarness;

constexpr uint8_t kDown = 80, kUp = 72, kHome = 71, kEnd = 79, kPageDown = 81, kLeft = 75, kRight = 77;

// Files F0001 ... in list order, right after "..".
void NumberedFiles(int count) {
  char name[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(name, sizeof name, "F%04d", i);
    PaneFixture::File(name, 10);
  }
}

// The 1-based list places of the marked PC entries, in list order.
std::vector<uint32_t> MarkedPlaces(const Program& p) {
  std::vector<uint32_t> places;
  uint32_t place = 1;
  for (const PcEntry* e = p.pc.list.first; e; e = e->next, ++place)
    if (e->selection > 0) places.push_back(place);
  return places;
}

// N Down keys and a Space in one read mark entry N + 1, for every N up to 500 in a directory of
// 600 files: no key of the burst is lost, however long it is.
TEST(Bursts, NDownKeysAndASpaceInOneReadMarkEntryNPlusOne) {
  ProgramHarness h(50);
  NumberedFiles(600);
  constexpr int kLongest = 500;
  int n = 0;
  std::vector<int> wrong;
  std::function<void()> next = [&] {
    if (n > 0) {
      const std::vector<uint32_t> marked = MarkedPlaces(h.program);
      if (marked != std::vector<uint32_t>{static_cast<uint32_t>(n + 1)}) wrong.push_back(n);
    }
    if (++n > kLongest) {
      h.backend.Key('q');
      return;
    }
    h.backend.ExtendedKey(kHome);  // back to "..", no marks: one read ...
    h.backend.Key('c', 0);
    for (int i = 0; i < n; ++i) h.backend.ExtendedKey(kDown, i == 0 ? 1 : 0);  // ... the burst in the next
    h.backend.Key(' ', 0);
    h.AtIdle(next);
  };
  h.AtIdle(next);
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(n, kLongest + 1);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " bursts marked the wrong entry, the first with N = " << wrong.front();
}

// What a test compares after a script: where the cursors stand, which side has the focus, and
// every mark on both sides.
struct Outcome {
  uint32_t pcPlace = 0;
  uint8_t side = 0;
  uint32_t imagePlace = 0;
  std::vector<uint32_t> pcMarks;
  uint8_t imageMarks = 0;
  std::string imageName;
  bool operator==(const Outcome&) const = default;
};

Outcome OutcomeOf(const Program& p) {
  Outcome o;
  o.pcPlace = p.pc.list.cursorRow + p.pc.list.scroll;
  o.side = p.panes.ActiveSide;
  o.imagePlace = p.image.list.cursorRow + p.image.list.scroll;
  o.pcMarks = MarkedPlaces(p);
  o.imageMarks = p.image.ImageSelectedCount;
  o.imageName = p.image.ShownPcEntry ? std::string(p.image.ShownPcEntry->name.View()) : "";
  return o;
}

// One input of a script: a key, an extended key, a click (press and release) or a wheel step.
struct Input {
  enum Kind { kKey, kExtended, kLeftClick, kRightClick, kWheel } kind;
  int a = 0, b = 0;  // the key or scan code; the column and row of a click or a wheel step
};

// Runs the script in a directory of 40 files and two images and gives the outcome; `together`:
// every input in one read, else each in a read of its own. The list: ".." (place 1), F0001 to
// F0013 (2 to 14), the single-density F0013A.ATR (15, six files), F0014 to F0030 (16 to 32), the
// double-density F0030A.ATR (33, two files), F0031 to F0040 (34 to 43), C: (44).
Outcome RunScript(const std::vector<Input>& script, bool together) {
  ProgramHarness h(50);
  NumberedFiles(40);
  PaneFixture::Image("F0013A.ATR", kSingleDensity, {10, 20, 30, 40, 50, 60});
  PaneFixture::Image("F0030A.ATR", kDoubleDensity, {300, 400});
  Outcome outcome;
  h.AtIdle([&] {
    for (size_t i = 0; i < script.size(); ++i) {
      const uint64_t delay = together || i == 0 ? 0 : 1000;  // past any wait a message may make
      const Input& in = script[i];
      switch (in.kind) {
        case Input::kKey: h.backend.Key(static_cast<uint8_t>(in.a), delay); break;
        case Input::kExtended: h.backend.ExtendedKey(static_cast<uint8_t>(in.a), delay); break;
        case Input::kLeftClick:
        case Input::kRightClick: {
          const uint8_t button = in.kind == Input::kLeftClick ? kLeftButton : kRightButton;
          h.backend.MousePress(in.a, in.b, button, delay);
          h.backend.MouseRelease(in.a, in.b, button, together ? 0 : 50);
          break;
        }
        case Input::kWheel: h.backend.MouseWheel(in.a, in.b, +1, delay); break;
      }
    }
  });
  h.AtIdle([&] { outcome = OutcomeOf(h.program); h.backend.Key('q'); });
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.idleCount, 2) << "the script did not end where it should";
  return outcome;
}

Input Key(char c) { return {Input::kKey, c}; }
Input Ext(uint8_t scan) { return {Input::kExtended, scan}; }
Input Left(int column, int row) { return {Input::kLeftClick, column, row}; }
Input Right(int column, int row) { return {Input::kRightClick, column, row}; }
Input Wheel(int column, int row) { return {Input::kWheel, column, row}; }

// Bursts that keys and clicks make in either order: each comes out as the same inputs one at a
// time would leave it, and as the case says.
TEST(Bursts, KeysAndMouseReportsInOneReadActInTheOrderTheyCame) {
  std::vector<Input> fourteenDownsThenClick(14, Ext(kDown));  // onto F0013A.ATR: the image pane shows it
  fourteenDownsThenClick.push_back(Left(70, 20));
  struct Case {
    const char* name;
    std::vector<Input> script;
    uint32_t pcPlace;
    uint8_t side;
  };
  const std::vector<Case> cases = {
      {"fourteen Downs onto an image, then a click on the image pane: it gets the focus", fourteenDownsThenClick, 15,
       kImageSide},
      {"a click on pane row 10, then three Downs", {Left(10, 17), Ext(kDown), Ext(kDown), Ext(kDown)}, 13, kPcSide},
      {"three Downs, then a click on pane row 10", {Ext(kDown), Ext(kDown), Ext(kDown), Left(10, 17)}, 10, kPcSide},
      {"Space, then a click on the down arrow, then Space", {Key(' '), Left(34, 32), Key(' ')}, 4, kPcSide},
      {"a right click marks, a wheel step, Space", {Right(10, 12), Wheel(10, 12), Key(' ')}, 9, kPcSide},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const Outcome apart = RunScript(tc.script, false);
    EXPECT_EQ(apart.pcPlace, tc.pcPlace);
    EXPECT_EQ(apart.side, tc.side);
    const Outcome together = RunScript(tc.script, true);
    EXPECT_EQ(together, apart);
  }
}

// A long burst of everything at once: moves, pages, marks by key and by click, both images shown
// in turn, the focus going back and forth, the wheel; it ends as the same inputs one at a time.
TEST(Bursts, ALongMixedBurstIsCarriedOutWholeAndInOrder) {
  std::vector<Input> script;
  for (int round = 0; round < 12; ++round) {
    script.insert(script.end(), {Ext(kHome), Ext(kPageDown), Key(' '), Left(10, 8 + round), Key(' '),
                                 Right(12, 20), Wheel(10, 15), Ext(kDown), Key(' '), Left(34, 32)});
    // F0013A.ATR by a click, its files by keys and clicks, the PC side again by a click.
    script.insert(script.end(), {Ext(kHome), Left(10, 22), Ext(kRight), Ext(kDown), Key(' '),
                                 Left(60, 8 + round % 3), Key(' '), Right(60, 12), Left(10, 20)});
    if (round % 4 == 1) {  // F0030A.ATR shown, everything of it marked, the PC marks cleared
      script.insert(script.end(), {Ext(kHome), Ext(kPageDown), Ext(kPageDown), Ext(kPageDown), Ext(kDown),
                                   Ext(kDown), Left(70, 10), Key('a'), Ext(kLeft), Key('c')});
    }
  }
  const Outcome apart = RunScript(script, false);
  ASSERT_FALSE(apart.pcMarks.empty());
  const Outcome together = RunScript(script, true);
  EXPECT_EQ(together, apart);
}

// A back end that hands over what a terminal would, a few inputs a read, and counts how many it
// has handed over: the console may hold only what the program has not yet consumed of one read.
class CountingBackend : public HeadlessBackend {
 public:
  CountingBackend() : HeadlessBackend(50, true) {}
  static constexpr size_t kPerRead = 64;
  std::deque<InputEvent> waiting;  // what the terminal and the kernel hold
  size_t handedOver = 0;
  bool ReadInput(int, std::vector<InputEvent>& out) override {
    if (waiting.empty()) return false;
    for (size_t i = 0; i < kPerRead && !waiting.empty(); ++i) {
      out.push_back(waiting.front());
      waiting.pop_front();
      ++handedOver;
    }
    return true;
  }
};

TEST(Bursts, TheConsoleTakesInputOnlyAsFastAsItIsConsumed) {
  CountingBackend backend;
  Console con(backend);
  MouseDriver mouse(con, true);
  con.AttachMouse(&mouse);
  ASSERT_TRUE(con.SetTextMode(kProgramTextMode));
  constexpr size_t kKeys = 100000;
  for (size_t i = 0; i < kKeys; ++i) {
    if (i % 5 == 0) backend.waiting.push_back(InputEvent::Mouse(InputEvent::Kind::MouseMove, 1 + i % 80, 1 + i % 50));
    backend.waiting.push_back(i % 7 == 0 ? InputEvent::Extended(static_cast<uint8_t>(59 + i % 10))
                                         : InputEvent::Char(static_cast<uint8_t>('a' + i % 26)));
  }
  size_t consumed = 0, mostHeld = 0;
  bool inOrder = true;
  for (size_t i = 0; i < kKeys; ++i) {
    while (!con.KeyWaiting()) {
      mouse.AnyMouseButtonDown();  // the moves before the key
      if (!con.KeyWaiting() && !con.MouseReportPending()) {
        ASSERT_TRUE(con.WaitForInput());
      }
    }
    const uint8_t first = con.ReadKeyChar();
    const uint8_t expected = i % 7 == 0 ? 0 : static_cast<uint8_t>('a' + i % 26);
    inOrder = inOrder && first == expected;
    if (first == 0) inOrder = inOrder && con.ReadKeyChar() == 59 + i % 10;
    consumed += 1 + (i % 5 == 0);
    mostHeld = std::max(mostHeld, backend.handedOver - consumed);
  }
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(consumed, backend.handedOver);
  EXPECT_LE(mostHeld, CountingBackend::kPerRead);
  EXPECT_TRUE(backend.waiting.empty());
}

}  // namespace
}  // namespace orbis
