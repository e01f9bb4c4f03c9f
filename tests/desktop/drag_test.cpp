// The desktop view's drag detector.
#include "desktop/DesktopGlobals.h"

#include <gtest/gtest.h>

namespace {

TEST(DragDetector, MovesOfMoreThanThreePixelsAreDrags) {
  struct Case {
    int toX, toY;
    char drag;
  } cases[] = {{10, 10, 0}, {13, 10, 0}, {14, 10, 1}, {7, 10, 0}, {6, 10, 1}, {10, 14, 1}, {10, 6, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.toX << ", " << c.toY);
    StartDrag(10, 10);
    EXPECT_EQ(IsDrag(), 0);  // never while the button is down
    EndDrag(c.toX, c.toY);
    EXPECT_EQ(IsDrag(), c.drag);
  }
}

}  // namespace
