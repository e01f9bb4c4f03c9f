#pragma once
// The host started as scripts/run starts it, with a fresh registry store,
// its frame shown and active; and the input a user gives its desktop.
#include "host/host.h"

#include "desktop/CZOMainFrame.h"
#include "desktop/ZoToolBar.h"
#include "desktop/Zobench.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/model/ZoSimpleVek.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/support/mouse_drag.h"
#include "tests/support/test_util.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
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

  // Clicks the palette's button of the class; false when it has none.
  bool pressPalette(const char *cls) {
    ZoToolBox *box = frame->GetToolBox(-1);
    EXPECT_NE(box, nullptr);
    if (!box) return false;
    const std::vector<std::string> &classes = box->GetCurrentPage()->classNames;
    const auto at = std::find(classes.begin(), classes.end(), cls);
    EXPECT_NE(at, classes.end()) << cls;
    if (at == classes.end()) return false;
    auto *button = qobject_cast<QToolButton *>(box->widgetForAction(box->ButtonAt(int(at - classes.begin()))));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
  }

  // Presses the palette's button of the class and drags the vek's rectangle
  // on the view; gives the vek drawn there.
  ZoSimpleVek *fromPalette(const char *cls, QPoint from, QPoint to) {
    if (!pressPalette(cls)) return nullptr;
    zotest::mouseDrag(widget, from, to);
    pf::processPendingMessages();
    ZoDeskTop *desk = host.Desk();
    return desk->FindVekByPoint(desk, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
  }

  // Right-clicks the main window where the point of the view lies and picks
  // the item at the end of the path of item texts from the context menu that
  // opens, each one before it opening a submenu; false when one is missing.
  bool contextMenuPath(QPoint at, const QStringList &path) {
    bool picked = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(zotest::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      for (int i = 0; menu && i < path.size(); ++i) {
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions())
          if (a->text() == path[i]) chosen = a;
        if (!chosen) break;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        if (i + 1 == path.size()) {
          picked = true;
          return;
        }
        QMenu *sub = chosen->menu();
        if (!sub || !zotest::waitUntil([sub] { return sub->isVisible(); })) break;
        menu = sub;
      }
      for (QWidget *w = QApplication::activePopupWidget(); w; w = QApplication::activePopupWidget()) w->close();
    });
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, widget->mapTo(window, at));
    pf::processPendingMessages();
    return picked;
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
