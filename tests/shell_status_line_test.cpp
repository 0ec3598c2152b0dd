// The status line: the frame, where a message lands, and the wait that a key or a mouse button
// ends without being consumed.
#include <gtest/gtest.h>

#include <string>

#include "program_harness.h"
#include "screen/colours.h"
#include "screen/status_line.h"

namespace orbis {
namespace {

using testing::ProgramHarness;

// The width is 7 + 64 + 7 = 78 cells, which matches columns 2 to 79. A screen column is therefore
// found at index column - 2, the offset used in the checks below.
const std::string kEmptyFrame = "STATUS:" + std::string(64, ' ') + ":STATUS";

struct StatusFixture : ::testing::TestWithParam<int> {
  ProgramHarness h{GetParam()};
  // The line belongs to the next to last row, so it follows the screen height: 42 of 43 rows, 49
  // of 50.
  int statusRow = GetParam() - 1;
  void SetUp() override { ASSERT_TRUE(h.Con().SetTextMode(kProgramTextMode)); }
};

TEST_P(StatusFixture, FrameCoversColumns2To79OfTheNextToLastRow) {
  // Clearing the window in a colour the status line does not use makes every cell it touches
  // recognisable, and shows that columns 1 and 80 and the row below are untouched.
  h.Con().TextAttribute = 0x1F;
  h.Con().ClearWindow();
  ClearStatusLine(h.program);
  EXPECT_EQ(h.Text(statusRow, 2, 79), kEmptyFrame);
  for (int c = 2; c <= 79; ++c) EXPECT_EQ(h.At(c, statusRow).attr, 0x4A);
  EXPECT_EQ(h.At(1, statusRow).attr, 0x1F);   // columns 1 and 80 are left alone
  EXPECT_EQ(h.At(80, statusRow).attr, 0x1F);
  EXPECT_EQ(h.Text(statusRow + 1), std::string(80, ' '));
  EXPECT_EQ(h.At(2, statusRow + 1).attr, 0x1F);
}

TEST_P(StatusFixture, MessagesAreCentredByLength) {
  struct Case {
    std::string text;
    int column;
  };
  // The column is (65 - length) / 2 + 8, rounded down. For the 13 letters of IMAGE CREATED that is
  // 26 + 8 = 34, for 63 letters 1 + 8 = 9. The empty text gives 40, where the text range is empty
  // and the whole frame must be intact.
  const Case cases[] = {{"IMAGE CREATED", 34}, {std::string(32, 'M'), 24}, {std::string(63, 'L'), 9}, {"", 40}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.text);
    ShowMessage(h.program, tc.text, colours::kResultMessage, false);
    const int last = tc.column + static_cast<int>(tc.text.size()) - 1;
    EXPECT_EQ(h.Text(statusRow, tc.column, last), tc.text);
    for (int c = tc.column; c <= last; ++c) EXPECT_EQ(h.At(c, statusRow).attr, 0xCE);
    // Outside the text the frame is intact.
    EXPECT_EQ(h.Text(statusRow, 2, tc.column - 1), kEmptyFrame.substr(0, tc.column - 2));
    // The cell after the text is column last + 1, which is index last - 1 in kEmptyFrame.
    EXPECT_EQ(h.Text(statusRow, last + 1, 79), kEmptyFrame.substr(last - 1));
    EXPECT_EQ(h.At(tc.column - 1, statusRow).attr, 0x4A);
    EXPECT_EQ(h.At(last + 1, statusRow).attr, 0x4A);
  }
}

TEST_P(StatusFixture, ALongerTextIsCutToTheFieldAndControlBytesShowAsGlyphs) {
  ShowMessage(h.program, std::string(70, 'X'), colours::kResultMessage, false);
  // At most 63 characters fit, one less than the blank field, so column 72 stays blank before the
  // right label.
  EXPECT_EQ(h.Text(statusRow, 2, 79), "STATUS:" + std::string(63, 'X') + " :STATUS");
  ShowMessage(h.program, std::string("A\nB\rC\bD\aE"), colours::kResultMessage, false);
  // Nine bytes, control codes included, give column (65 - 9) / 2 + 8 = 36. Each takes one cell:
  // none moves the cursor, and the bell byte makes no sound.
  EXPECT_EQ(h.Text(statusRow, 36, 44), std::string("A\nB\rC\bD\aE"));
  EXPECT_EQ(h.backend.Beeps(), 0);
}

TEST_P(StatusFixture, ASecondMessageLeavesNoTraceOfTheFirst) {
  ShowMessage(h.program, "RETRIEVING DIRECTORY INFORMATION", colours::kProgressMessage, false);
  ShowMessage(h.program, "WRITING VTOC", colours::kProgressMessage, false);
  std::string expected = kEmptyFrame;
  expected.replace((65 - 12) / 2 + 8 - 2, 12, "WRITING VTOC");
  EXPECT_EQ(h.Text(statusRow, 2, 79), expected);
  // Counting by colour finds what the text comparison cannot: blanks still in the message colour.
  // The first message covered columns 24 to 55, the second only 34 to 45.
  int coloured = 0;
  for (int c = 2; c <= 79; ++c) coloured += h.At(c, statusRow).attr == 0x4E;
  EXPECT_EQ(coloured, 12);
}

INSTANTIATE_TEST_SUITE_P(Rows, StatusFixture, ::testing::Values(43, 50));

// Time here is the backend's virtual clock, so the exact durations below can be asserted.
struct WaitFixture : ::testing::Test {
  ProgramHarness h{50};
  void SetUp() override {
    ASSERT_TRUE(h.Con().SetTextMode(kProgramTextMode));
    h.program.mouse.ResetMouse();
  }
  // Runs a waiting message; returns the virtual milliseconds it stood.
  uint64_t TimedMessage() {
    const uint64_t start = h.backend.NowMs();
    ShowMessage(h.program, "IMAGE CREATED", colours::kResultMessage, true);
    return h.backend.NowMs() - start;
  }
};

TEST_F(WaitFixture, WithNothingPressedTheMessageGoesAfterThreeSeconds) {
  EXPECT_EQ(TimedMessage(), 3000u);
  EXPECT_EQ(h.Text(49, 2, 79), kEmptyFrame);
  EXPECT_EQ(h.At(40, 49).attr, 0x4A);
  EXPECT_EQ(h.Con().TextAttribute, 0x4A);
}

TEST_F(WaitFixture, AKeyEndsTheWaitAtTheNextStepAndStaysWaiting) {
  // The wait advances in steps of 100 ms, so a key at 1250 is noticed at 1300, and the button at
  // 420 in a later test at 500.
  h.backend.Key('q', 1250);
  EXPECT_EQ(TimedMessage(), 1300u);
  EXPECT_EQ(h.Text(49, 2, 79), kEmptyFrame);
  ASSERT_TRUE(h.Con().KeyWaiting());
  EXPECT_EQ(h.Con().ReadKeyChar(), 'q');
}

TEST_F(WaitFixture, AKeyAlreadyWaitingStillShowsTheMessageForOneStep) {
  // Input is looked at after a step and not before it, so even a key typed ahead leaves the
  // message up for 100 ms.
  h.backend.Key('x');
  EXPECT_EQ(TimedMessage(), 100u);
  EXPECT_TRUE(h.Con().KeyWaiting());
}

TEST_F(WaitFixture, AMouseButtonEndsTheWaitAndStaysDown) {
  h.backend.MousePress(40, 6, kLeftButton, 420);
  EXPECT_EQ(TimedMessage(), 500u);
  // The button is still reported as down afterwards, so the code that handles clicks can act on
  // the same press.
  EXPECT_TRUE(h.program.mouse.AnyMouseButtonDown());
  EXPECT_FALSE(h.Con().KeyWaiting());
}

TEST_F(WaitFixture, ThePointerIsShownDuringTheWaitAndHiddenAfter) {
  bool shownWhileWaiting = false;
  h.backend.onIdle = nullptr;
  h.backend.MouseMove(10, 10, 200);  // observed through the presentations of the wait
  ShowMessage(h.program, "IMAGE CREATED", colours::kResultMessage, true);
  // Read after the call has returned, this still holds the pointer as last presented during the
  // wait, while Shown gives the state after it.
  shownWhileWaiting = h.backend.LastPointer().visible;
  EXPECT_TRUE(shownWhileWaiting);
  EXPECT_FALSE(h.program.mouse.Shown());
}

TEST_F(WaitFixture, WithoutAMouseDriverThePointerIsNeverShown) {
  // Needs its own harness because the fixture's has a mouse. The wait must still last its full
  // three seconds without one.
  ProgramHarness noMouse(50, false);
  ASSERT_TRUE(noMouse.Con().SetTextMode(kProgramTextMode));
  noMouse.program.mouse.ResetMouse();
  ShowMessage(noMouse.program, "IMAGE CREATED", colours::kResultMessage, true);
  EXPECT_FALSE(noMouse.backend.LastPointer().visible);
  EXPECT_EQ(noMouse.backend.NowMs(), 3000u);
}

}  // namespace
}  // namespace orbis
