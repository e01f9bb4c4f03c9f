// The host started in-process and driven with real Qt input events.
#include "host/host.h"
#include "platform/qt/windowwidget.h"
#include "tests/wrapper/event_support.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Host, ClickReachesTheBaseWindowAsAPressEvent) {
  zohost::Host host;
  char program[] = "zo";
  char noMenu[] = "-NOMENU";
  char file[] = "start.vek";
  char *argv[] = {program, noMenu, file};
  ASSERT_TRUE(host.Start(3, argv));
  EXPECT_EQ(host.ArgumentCount(), 2);
  EXPECT_EQ(NxWrapperOption(), 1);
  ASSERT_NE(host.Desk(), nullptr);
  EXPECT_EQ(NxGWrap::GetBaseWindow(), host.Desk());
  EXPECT_EQ(NxGWrap::GetBaseWindowHandle(), host.View());

  {
    zotest::RecordingView view(40, 30, 120, 80);
    view.Append(host.Desk(), 40, 30);
    view.Show();
    QWidget *widget = pf::widgetOf(host.View());
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));

    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(70, 50));
    bool pressed = false;
    for (const auto &s : view.seen) {
      if (s.handler != "ButtonDown") continue;
      pressed = true;
      EXPECT_EQ(s.type, 0x01u);
      EXPECT_EQ(s.rootX, 70);
      EXPECT_EQ(s.rootY, 50);
      EXPECT_EQ(s.message, pf::msg::LButtonDown);
    }
    EXPECT_TRUE(pressed);

    // A key typed on the window reaches the focus view as one character event.
    view.clear();
    QTest::keyClick(widget, Qt::Key_B);
    ASSERT_EQ(view.seen.size(), 2u);  // the character, then the key-up
    EXPECT_EQ(view.seen[0].type, 0x10u);
    EXPECT_EQ(view.seen[0].ch, 'b');
    EXPECT_EQ(view.seen[1].type, 0x20u);
  }

  // The kernel's quit request closes the window and ends the loop.
  NxSendSystemEvent(NXSYSEVENT_QUIT);
  pf::processPendingMessages();
  EXPECT_FALSE(pf::isWindow(host.View()));
  host.Release();
}

}  // namespace
