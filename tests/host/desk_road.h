#pragma once
// What a user's road through the desktop does again and again: a palette
// button pressed, a menu of the bar opened by its title, a vek selected
// with a click on its frame, and the veks of the desk listed.
#include "tests/host/host_desk.h"

#include "desktop/CZOMainFrame.h"
#include "desktop/ZoToolBar.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/services/ZoDeskTop.h"

#include <QMenuBar>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

namespace zotest {

struct DeskRoad : HostDesk {
  ZoDeskTop *desk() { return host.Desk(); }

  // The vek's top left in the desk window.
  static QPoint root(ZoSimpleVek *vek) {
    QPoint at;
    for (ZoSimpleVek *v = vek; v; v = v->get_parent()) at += QPoint(v->get_position().X(), v->get_position().Y());
    return at;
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

  // Opens the menu of the bar at the position with a click on its title.
  QMenu *open(int position) {
    QMenuBar *bar = frame->menuBar();
    QAction *title = bar->actions().at(position);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu *menu = title->menu();
    EXPECT_TRUE(zotest::waitUntil([menu] { return menu->isVisible(); }));
    return menu;
  }
  static QAction *item(QMenu *menu, UINT id) {
    for (QAction *a : menu->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }

  // Selects the vek with a click on its frame.
  void select(ZoSimpleVek *vek) {
    const QPoint at = root(vek);
    // Apart by the double-click time: two quick clicks would open the editor.
    for (int dx = 0; dx < 3 && !vek->isSelected(); ++dx) {
      QTest::qWait(QApplication::doubleClickInterval() + 20);
      QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(at.x() + dx, at.y() + 10));
    }
    ASSERT_TRUE(vek->isSelected());
  }

  std::vector<ZoSimpleVek *> all() {
    std::vector<ZoSimpleVek *> out;
    ZoVekList *list = new ZoVekList;
    desk()->GetAllVekList(&list, nullptr);
    for (unsigned i = 0; list && i < list->length(); ++i) out.push_back(list->at(static_cast<int>(i)));
    delete list;
    return out;
  }
};

}  // namespace zotest
