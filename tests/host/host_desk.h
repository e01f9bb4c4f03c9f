#pragma once
// The host started as scripts/run starts it, with a fresh registry store,
// its frame shown and active; and the input a user gives its desktop.
#include "host/host.h"

#include "desktop/Zobench.h"
#include "kernel/model/ZoSimpleVek.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/support/test_util.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zotest {

struct HostDesk : ::testing::Test, zotest::OwnRegistry {
  zohost::Host host;
  CZOMainFrame *frame = nullptr;
  CZOView *view = nullptr;
  QWidget *widget = nullptr;
  // The command line; a fixture may add options before SetUp.
  std::vector<std::string> words{"zo"};
  std::vector<char *> argv;
  // Copying and moving from a menu put the pointer on the vek; it goes back
  // for the tests after, whose hovering depends on where it starts.
  QPoint pointer = QCursor::pos();

  void SetUp() override {
    pf::registryReload();
    for (std::string &w : words) argv.push_back(w.data());
    ASSERT_TRUE(host.Start(static_cast<int>(argv.size()), argv.data()));
    frame = host.Frame();
    view = TheZOView();
    widget = pf::widgetOf(host.View());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  }
  void TearDown() override {
    QCursor::setPos(pointer);
    QTimer::singleShot(0, [] { OnFileAppExit(0); });
    host.Run();
    host.Release();
    pf::registryReload();
  }

  ZoSimpleVek *make(int x, int y, unsigned w, unsigned h) {
    auto *v = new ZoSimpleVek;
    NxRectangle area(x, y, w, h);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->show();
    return v;
  }

  // Right-clicks the view at the point and picks the item with the text from
  // the context menu that opens; gives the items it showed.
  QStringList contextMenu(QPoint at, const QString &pick) {
    QStringList shown;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(zotest::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QAction *chosen = nullptr;
      for (QAction *a : menu->actions()) {
        shown << (a->isSeparator() ? QStringLiteral("|") : a->text());
        if (a->text() == pick) chosen = a;
      }
      if (chosen) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
      else menu->hide();
    });
    QTest::mouseClick(widget, Qt::RightButton, {}, at);
    pf::processPendingMessages();
    return shown;
  }
};

}  // namespace zotest
