// The host started in-process and driven with real Qt input events.
#include "host/host.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/windowwidget.h"
#include "tests/wrapper/event_support.h"

#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/base/text.h"
#include "tests/support/test_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Host, ClickReachesTheBaseWindowAsAPressEvent) {
  zohost::Host host;
  char program[] = "zo";
  char noMenu[] = "-NOMENU";
  char file[] = "start.snp";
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

  EXPECT_STREQ(GetCommon()->GetEnv()->GetSnapshot(), "start.snp");

  // The kernel's quit request closes the window and ends the loop; with the
  // exit notice off it asks nothing.
  const char notice = ZOSetExitNotify(0);
  QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
  EXPECT_EQ(host.Run(), 0);
  ZOSetExitNotify(notice);
  EXPECT_FALSE(pf::isWindow(host.View()));
  EXPECT_EQ(ZoDeskTop::get_printinfo(), nullptr);  // the desk top took itself apart
  host.Release();
}

// Starts the host in the language, shows a catalogue notice with an argument
// from the installed message files and gives what the box showed.
QString noticeShown(const char *language) {
  zotest::EnvScope scope("ZO_LANGUAGE", language);
  pf::resetLanguage();
  QString shown;
  {
    zohost::Host host;
    char program[] = "zo";
    char *argv[] = {program};
    if (!host.Start(1, argv)) return "not started";
    QTimer::singleShot(0, [&shown] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box) return;
      shown = box->text();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    ZONotice("NxFile", 4, "demo.vek");
    QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
    host.Run();
    host.Release();
  }
  pf::resetLanguage();
  return shown;
}

TEST(Host, StartsFromTheEmbeddedInstallationAndShowsCatalogueNotices) {
  EXPECT_EQ(noticeShown("enu"), QString("The file demo.vek cannot be found."));
  EXPECT_EQ(noticeShown("jpn"), QString::fromUtf8("ファイル demo.vek が見つかりません。"));
}

}  // namespace
