// The mouse driver over back-end reports: positions in driver units inside the limits, button
// state from presses and releases, show/hide, and the driver without a device.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless_backend.h"
#include "dos/exit_chain.h"
#include "mouse/mouse_driver.h"

namespace orbis {
namespace {

struct MouseFixture : ::testing::Test {
  HeadlessBackend backend{50, true};
  Console con{backend};
  MouseDriver mouse{con, true};
  void SetUp() override {
    con.AttachMouse(&mouse);
    ASSERT_TRUE(con.SetTextMode(kProgramTextMode));
    mouse.ResetMouse();
  }
  // One look of the driver, and what it left: the position, the left button, a wheel step kept.
  uint16_t X() { mouse.AnyMouseButtonDown(); return mouse.LookedX(); }
  uint16_t Y() { mouse.AnyMouseButtonDown(); return mouse.LookedY(); }
  bool LeftUp() { mouse.AnyMouseButtonDown(); return (mouse.Buttons() & kLeftButton) == 0; }
  bool WheelStepKept() { mouse.AnyMouseButtonDown(); return mouse.WheelStepKept(); }
};

TEST_F(MouseFixture, ResetFindsTheDriverAndCentresAHiddenPointer) {
  EXPECT_TRUE(mouse.MousePresent);
  EXPECT_FALSE(mouse.Shown());
  EXPECT_EQ(X() % 8, 0);
  EXPECT_EQ(Y() % 8, 0);
  EXPECT_EQ(X(), 320);
  EXPECT_EQ(Y(), 200);
}

TEST_F(MouseFixture, PositionsAreCellsInDriverUnitsKeptInsideTheLimits) {
  mouse.SetMouseLimits(0, 0, 632, 392);
  struct Case { int column, row; uint16_t x, y; } cases[] = {
      {1, 1, 0, 0}, {80, 50, 632, 392}, {42, 39, 328, 304}, {200, 99, 632, 392}};
  for (const Case& c : cases) {
    backend.MouseMove(c.column, c.row);
    EXPECT_EQ(X(), c.x) << c.column;
    EXPECT_EQ(Y(), c.y) << c.row;
  }
  // Corners in either order give the same range; the pointer is pulled inside at once.
  mouse.SetMouseLimits(400, 336, 80, 16);
  EXPECT_EQ(X(), 400);
  EXPECT_EQ(Y(), 336);
  backend.MouseMove(1, 1);
  EXPECT_EQ(X(), 80);
  EXPECT_EQ(Y(), 16);
}

TEST_F(MouseFixture, ButtonStateFollowsPressesAndReleases) {
  backend.MousePress(10, 10, kLeftButton);
  backend.MousePress(10, 10, kMiddleButton);
  backend.MouseRelease(10, 10, kLeftButton);
  backend.MouseRelease(10, 10, kMiddleButton);
  backend.MouseWheel(12, 10);
  // Each look sees one button change, as a polling loop would.
  EXPECT_TRUE(mouse.AnyMouseButtonDown());     // left down
  EXPECT_FALSE(LeftUp());                      // middle down too; left still down
  EXPECT_TRUE(mouse.AnyMouseButtonDown());     // left released: the middle button counts
  EXPECT_EQ(mouse.Buttons(), kMiddleButton);
  EXPECT_TRUE(LeftUp());                       // middle released
  EXPECT_FALSE(mouse.AnyMouseButtonDown());    // the wheel changes no button
  EXPECT_EQ(mouse.LookedX(), 88);
}

// One step is kept at a time; the next waits in the input until it is taken, so that a burst of
// steps is neither lost nor runs ahead of what came after it.
TEST_F(MouseFixture, WheelStepsAreKeptOneAtATimeWithTheirCellAndDirectionAndNoneIsLost) {
  EXPECT_FALSE(WheelStepKept());
  backend.MouseWheel(12, 10, -1);
  backend.MouseWheel(13, 11, +1);
  ASSERT_TRUE(WheelStepKept());
  WheelStep step;
  ASSERT_TRUE(mouse.TakeWheelStep(step));
  EXPECT_EQ(step.x, 88);
  EXPECT_EQ(step.y, 72);
  EXPECT_EQ(step.direction, -1);
  EXPECT_FALSE(mouse.TakeWheelStep(step));  // the second waits for a look
  ASSERT_TRUE(WheelStepKept());
  ASSERT_TRUE(mouse.TakeWheelStep(step));
  EXPECT_EQ(step.x, 96);
  EXPECT_EQ(step.direction, +1);
  EXPECT_FALSE(mouse.TakeWheelStep(step));
  for (int i = 0; i < 20; ++i) backend.MouseWheel(5, 5, +1);
  int taken = 0;
  while (WheelStepKept() && mouse.TakeWheelStep(step)) ++taken;
  EXPECT_EQ(taken, 20);
  EXPECT_FALSE(mouse.AnyMouseButtonDown());
}

// After a reset the pointer stands in the middle, where the terminal has not put it: it is
// drawn only once a report has given it a place.
TEST_F(MouseFixture, ShowTwiceHideOnceIsHiddenAndThePointerIsDrawnOnlyAfterAReport) {
  mouse.SetTextCursor(0xFFFF, 0x3F00);
  mouse.ShowMouse();
  mouse.ShowMouse();
  EXPECT_TRUE(mouse.Shown());
  EXPECT_FALSE(mouse.Pointer().visible);
  backend.MouseMove(7, 9);
  mouse.AnyMouseButtonDown();
  EXPECT_TRUE(mouse.Pointer().visible);
  EXPECT_EQ(mouse.Pointer().column0, 6);
  EXPECT_EQ(mouse.Pointer().row0, 8);
  EXPECT_EQ(mouse.Pointer().cursorMask, 0x3F00);
  mouse.HideMouse();
  EXPECT_FALSE(mouse.Pointer().visible);
  mouse.ResetMouse();
  mouse.ShowMouse();
  EXPECT_FALSE(mouse.Pointer().visible);  // the reset put it back in the middle
}

TEST_F(MouseFixture, ExitHookResetsTheDriver) {
  mouse.Initialise();
  mouse.ShowMouse();
  backend.MousePress(5, 5, kLeftButton);
  EXPECT_TRUE(mouse.AnyMouseButtonDown());
  RunExitProcedures();
  EXPECT_FALSE(mouse.Shown());
  // No release was reported, so it is the exit hook that clears the button state.
  EXPECT_FALSE(mouse.AnyMouseButtonDown());
}

TEST(MouseWithoutDevice, NoButtonIsEverDownAndNothingChanges) {
  HeadlessBackend backend{43, false};
  Console con{backend};
  MouseDriver mouse{con, false};
  con.AttachMouse(&mouse);
  ASSERT_TRUE(con.SetTextMode(kProgramTextMode));
  mouse.ResetMouse();
  EXPECT_FALSE(mouse.MousePresent);
  mouse.ShowMouse();
  EXPECT_FALSE(mouse.Pointer().visible);
  mouse.AnyMouseButtonDown();
  const uint16_t x = mouse.LookedX(), y = mouse.LookedY();
  backend.MousePress(3, 3, kLeftButton);
  mouse.SetMouseLimits(8, 8, 16, 16);
  EXPECT_FALSE(mouse.AnyMouseButtonDown());
  EXPECT_EQ(mouse.Buttons(), 0);
  EXPECT_EQ(mouse.LookedX(), x);
  EXPECT_EQ(mouse.LookedY(), y);
}

}  // namespace
}  // namespace orbis
