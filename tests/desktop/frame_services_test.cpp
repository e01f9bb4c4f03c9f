// The desktop library's services that the wrapper and the kernel call.
#include "desktop/Zobench.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxCursor.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Checks the cursor lookup by the shape a real window's widget takes on, and the command-enable
// table by what its setters and readers return. The second test's calls build on state left by the
// earlier ones, so their order matters.
TEST(DesktopCursors, KindsOneToSixteenAreTheSystemCursorsAndOthersNone) {
  const struct {
    int kind;
    Qt::CursorShape shape;
  } cases[] = {{1, Qt::ArrowCursor},      {2, Qt::CrossCursor},      {3, Qt::IBeamCursor},    {5, Qt::SizeAllCursor},
               {6, Qt::SizeBDiagCursor},  {7, Qt::SizeBDiagCursor},  {8, Qt::SizeVerCursor},  {9, Qt::SizeVerCursor},
               {10, Qt::SizeFDiagCursor}, {11, Qt::SizeFDiagCursor}, {12, Qt::SizeHorCursor}, {13, Qt::SizeHorCursor},
               {14, Qt::UpArrowCursor},   {15, Qt::WaitCursor},      {16, Qt::ForbiddenCursor}};
  pf::WindowSpec spec;
  spec.width = 40;
  spec.height = 30;
  HWND window = pf::createWindow(spec);
  ASSERT_NE(window, nullptr);
  for (const auto &c : cases) {
    HCURSOR cursor = LoadMfcCursor(c.kind);
    ASSERT_NE(cursor, nullptr) << c.kind;
    pf::setWindowCursor(window, cursor);
    EXPECT_EQ(pf::widgetOf(window)->cursor().shape(), c.shape) << c.kind;
  }
  // Kind 4 has no row in the shape table, so only its existence is checked; 6 and 7 must share one
  // handle, not just a shape.
  EXPECT_NE(LoadMfcCursor(4), nullptr);
  EXPECT_EQ(LoadMfcCursor(6), LoadMfcCursor(7));
  EXPECT_EQ(LoadMfcCursor(0), nullptr);
  EXPECT_EQ(LoadMfcCursor(17), nullptr);
  pf::destroyWindow(window);
}

TEST(CommandEnable, EntriesChangeOnlyBelowTwoHundredAndTheVekMenuSeesTheLastCopy) {
  EXPECT_EQ(EnableMenu(35, 1), 1);
  EXPECT_EQ(EnableMenu(35, 1), 0);  // unchanged
  EXPECT_EQ(EnableMenu(200, 1), 0);
  EXPECT_EQ(IsEnableMenu(35), 1);
  EXPECT_EQ(IsEnableMenu(200), 0);
  // DefaultVekEnableMenu refreshes the copy, while GetDefaultVekEnableMenu only reads it: entry 35
  // is 0 before the refresh, 1 after it, and still 1 once the table itself is back to 0.
  EXPECT_EQ(GetDefaultVekEnableMenu()[35], 0);  // not copied yet
  EXPECT_EQ(DefaultVekEnableMenu()[35], 1);
  EXPECT_EQ(EnableMenu(35, 0), 1);
  EXPECT_EQ(GetDefaultVekEnableMenu()[35], 1);  // the last copy stands
  EXPECT_EQ(IsDeskTopCall(), 0);
}

}  // namespace
