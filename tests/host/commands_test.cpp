// The desktop's commands and their enabling, driven through the frame's menus,
// the context menus and the keyboard of the running host.
#include "tests/host/host_desk.h"

#include "desktop/PropertyLauncher.h"
#include "desktop/ZoToolBar.h"
#include "desktop/Zobench.h"
#include "dialogs/property/ZOVekProperty.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoMain.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/support/test_util.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

struct Commands : zotest::HostDesk {
  // The icon a vek was minimized to (the last one, if there are more).
  ZoSimpleVek *iconOnDesk() {
    ZoSimpleVek *icon = nullptr;
    ZoVekList *all = new ZoVekList;
    host.Desk()->GetAllVekList(&all, nullptr);
    for (unsigned i = 0; all && i < all->length(); ++i)
      if (std::string(all->at(static_cast<int>(i))->get_class_name()) == "ZoIconVek") icon = all->at(static_cast<int>(i));
    delete all;
    return icon;
  }
};

// The entries of the table every command's items read, in the states of the
// desktop.
TEST_F(Commands, EnableTableFollowsTheSelectionAndTheMode) {
  const std::vector<int> codes = {20,  21,  24,  25,  26,  27,  28,  29,  31,  32,  33,  34,  35,  36,  41,  42,  43,
                                  44,  46,  47,  48,  49,  61,  62,  63,  64,  74,  75,  76,  78,  79,  80,  86,  87,
                                  88,  89,  91,  92,  111, 112, 114, 115, 116, 141, 142, 161, 166, 167, 168, 169, 170,
                                  171, 181, 182};
  auto table = [&] {
    view->DefaultVekEnable(~0u);
    view->DefaultMainEnable(~0u);
    std::map<int, int> t;
    for (int c : codes) t[c] = view->IsEnable(static_cast<UINT>(c));
    return t;
  };
  auto on = [&](std::initializer_list<int> enabled) {
    std::map<int, int> t;
    for (int c : codes) t[c] = 0;
    // Design mode: the file, view, tools and help commands that need no vek;
    // the palette, toolbar and status bar are shown, the composite palette not.
    for (int c : {20, 21, 28, 29, 74, 75, 76, 87, 111, 112, 141, 166, 167, 168, 169, 170, 171, 181, 182}) t[c] = 1;
    for (int c : enabled) t[c] = 1;
    return t;
  };
  const std::initializer_list<int> anyVek = {26, 27, 36, 78, 80, 89, 114};

  // An empty desktop: only creating and opening.
  EXPECT_EQ(table(), on({}));
  ZoSimpleVek *a = make(20, 20, 120, 80);
  ZoSimpleVek *b = make(200, 20, 120, 80);
  // Veks on the desktop, none selected.
  EXPECT_EQ(table(), on(anyVek));
  // One vek: everything for a single plain vek but what needs children,
  // a parent, an output slot or a line.
  a->select(1);
  std::map<int, int> one = on(anyVek);
  for (int c : {24, 25, 33, 34, 35, 46, 49, 61, 63, 64, 79, 86, 88, 91, 92, 115, 116}) one[c] = 1;
  EXPECT_EQ(table(), one);
  // Two veks: no single-vek commands.
  b->select(0);
  std::map<int, int> two = on(anyVek);
  for (int c : {35, 61, 63, 64, 79}) two[c] = 1;
  EXPECT_EQ(table(), two);
  // A protected vek cannot be copied or deleted.
  b->deselect();
  a->set_protection(0x4 | 0x10);
  EXPECT_EQ(table()[33], 0);
  EXPECT_EQ(table()[35], 0);
  a->set_protection(0);
  // An icon: maximized, not minimized; no shared copy, no connection editor;
  // the minimizing can be undone.
  a->iconify();
  ZoSimpleVek *icon = iconOnDesk();
  ASSERT_NE(icon, nullptr);
  for (ZoSimpleVek *v : {a, b}) v->deselect();
  icon->select(1);
  ASSERT_EQ(view->GetType(icon), 3);
  std::map<int, int> iconic = on(anyVek);
  for (int c : {24, 25, 31, 33, 35, 46, 49, 62, 63, 64, 86, 88, 91, 92, 115, 116}) iconic[c] = 1;
  EXPECT_EQ(table(), iconic);
  // Operational mode: print, undo, and the mode's own check mark.
  host.Desk()->IsRuntime() = 1;
  std::map<int, int> runtime;
  for (int c : codes) runtime[c] = 0;
  for (int c : {27, 29, 31, 161}) runtime[c] = 1;
  EXPECT_EQ(table(), runtime);
  host.Desk()->IsRuntime() = 0;
  EXPECT_EQ(EnableMenu(250, 1), 0);
}

TEST_F(Commands, OperationalModeGreysTheMenuBarAndTheSwitchBack) {
  make(20, 20, 120, 80);
  const QString designTitle = frame->windowTitle();
  QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
  ASSERT_TRUE(host.Desk()->IsRuntime());
  const QList<QAction *> bar = frame->menuBar()->actions();
  EXPECT_TRUE(bar[0]->isEnabled());
  EXPECT_TRUE(bar[1]->isEnabled());
  EXPECT_FALSE(bar[2]->isEnabled());
  EXPECT_FALSE(bar[3]->isEnabled());
  EXPECT_TRUE(bar[4]->isEnabled());
  EXPECT_FALSE(bar[5]->isEnabled());
  EXPECT_EQ(frame->windowTitle(), QString("(No title)"));
  EXPECT_EQ(AppNeedExitNotify(), 1);
  // A right click in operational mode shows no menu.
  QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(300, 300));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
  EXPECT_FALSE(host.Desk()->IsRuntime());
  for (QAction *a : frame->menuBar()->actions()) EXPECT_TRUE(a->isEnabled());
  EXPECT_EQ(frame->windowTitle(), designTitle);
  EXPECT_EQ(AppNeedExitNotify(), 0);
}

// A vek that keeps the mode each switch tells it.
struct ModeVek : ZoSimpleVek {
  std::vector<int> modes;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override {
    if (code == ZOOPERATIONTYPE(32)) modes.push_back(*static_cast<char *>(argument));
    return ZoSimpleVek::post_userhooks(code, argument);
  }
};

TEST_F(Commands, EveryVekHearsTheSwitchOfTheMode) {
  auto *top = new ModeVek, *child = new ModeVek;
  NxRectangle a(20, 20, 200, 150), b(10, 10, 50, 40);
  ASSERT_TRUE(top->create(nullptr, &a, 1, NXBORDER_SOLID));
  ASSERT_TRUE(child->create(nullptr, &b, 1, NXBORDER_SOLID));
  top->show();
  child->show();
  ASSERT_TRUE(child->paste(top, 10, 10));
  QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
  QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(top->modes, std::vector<int>({1, 0}));
  EXPECT_EQ(child->modes, std::vector<int>({1, 0}));
}

// A click selects the vek alone even when the window system reports a
// motion that stays at the press point; Shift adds to the selection.
TEST_F(Commands, APlainClickSelectsTheVekAlone) {
  ZoSimpleVek *a = make(20, 20, 120, 80), *b = make(200, 20, 120, 80);
  b->select(1);
  const QPoint at(80, 60);
  QTest::mousePress(widget, Qt::LeftButton, {}, at);
  QMouseEvent still(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(widget, &still);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
  pf::processPendingMessages();
  EXPECT_TRUE(a->isSelected());
  EXPECT_FALSE(b->isSelected());
  NxRectangle *r = a->get_view()->GetRegion();
  EXPECT_EQ(QPoint(r->X(), r->Y()), QPoint(20, 20));
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(260, 60));
  pf::processPendingMessages();
  EXPECT_TRUE(a->isSelected());
  EXPECT_TRUE(b->isSelected());
}

// The Delete key deletes the selected vek.
TEST_F(Commands, DeleteKeyDeletesTheSelection) {
  ZoSimpleVek *a = make(20, 20, 120, 80);
  make(200, 20, 120, 80);
  a->select(1);
  QTest::keyClick(frame, Qt::Key_Delete);
  pf::processPendingMessages();
  EXPECT_EQ(view->GetVekCount(), 1);
}

// Alt with the main keyboard's Enter opens the selected vek's properties, as
// the keypad's Enter does.
TEST_F(Commands, AltWithTheMainEnterKeyOpensTheProperties) {
  ZoSimpleVek *c = make(20, 150, 120, 80);
  c->select(1);
  auto shown = [] { return ZOVekProperty::pZOVekProp && ZOVekProperty::pZOVekProp->isVisible(); };
  ASSERT_FALSE(shown());
  QTest::keyClick(frame, Qt::Key_Return, Qt::AltModifier);
  pf::processPendingMessages();
  EXPECT_TRUE(zotest::waitUntil(shown));
  EndVekProperty();
  pf::processPendingMessages();
}

// Toolbar buttons and shortcuts act on the enabling of the moment, without
// a menu having been opened first.
TEST_F(Commands, ToolbarAndShortcutsFollowTheCurrentState) {
  auto *bar = frame->findChild<ZoToolBar *>(QStringLiteral("toolbar"));
  ASSERT_NE(bar, nullptr);
  QAction *remove = bar->Button(35308);
  ASSERT_NE(remove, nullptr);
  // An empty desktop: nothing to delete.
  EXPECT_TRUE(zotest::waitUntil([&] { return !remove->isEnabled(); }));
  ZoSimpleVek *a = make(20, 20, 120, 80);
  ZoSimpleVek *b = make(200, 20, 120, 80);
  QTest::keyClick(frame, Qt::Key_A, Qt::ControlModifier);
  pf::processPendingMessages();
  EXPECT_TRUE(a->isSelected());
  EXPECT_TRUE(b->isSelected());
  b->deselect();
  EXPECT_TRUE(zotest::waitUntil([&] { return remove->isEnabled(); }));
  QWidget *button = bar->widgetForAction(remove);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  pf::processPendingMessages();
  EXPECT_EQ(view->GetVekCount(), 1);
  // The last vek deselected behind the button's back: the button does nothing.
  b->select(1);
  EXPECT_TRUE(zotest::waitUntil([&] { return remove->isEnabled(); }));
  b->deselect();
  remove->trigger();
  pf::processPendingMessages();
  EXPECT_EQ(view->GetVekCount(), 1);
}

TEST_F(Commands, ContextMenusShowTheirItemsAndRunThem) {
  ZoSimpleVek *vek = make(40, 40, 120, 80);
  // The desktop's menu, away from every vek: select all.
  const QStringList desk = contextMenu(QPoint(400, 300), "Select &All");
  EXPECT_EQ(desk, QStringList({"Operational &Mode", "|", "Select &All", "|", "P&roperties..."}));
  EXPECT_TRUE(vek->isSelected());
  vek->deselect();

  // The vek's menu minimizes it; the icon's menu shows its items and
  // maximizes it again.
  contextMenu(QPoint(80, 70), "Mi&nimize");
  ASSERT_FALSE(vek->get_view()->IsVisible());
  ZoSimpleVek *icon = iconOnDesk();
  ASSERT_NE(icon, nullptr);
  NxRectangle *place = icon->get_view()->GetRegion();
  const QStringList iconItems = contextMenu(QPoint(place->X() + int(place->Width() / 2), place->Y() + int(place->Height() / 2)), "Ma&ximize");
  EXPECT_EQ(iconItems, QStringList({"&Move", "Resi&ze", "|", "Ma&ximize", "|", "&Copy", "&Delete", "Anch&or...", "|",
                                    "P&roperties"}));
  EXPECT_TRUE(vek->get_view()->IsVisible());
  vek->deselect();

  // The vek's menu: its items, then delete.
  const QStringList items = contextMenu(QPoint(80, 70), "&Delete");
  EXPECT_EQ(items, QStringList({"&Move", "Resi&ze", "|", "&Copy", "&Shared Copy", "Mi&nimize", "&Delete", "|",
                                "Re&lation", "&Edit", "&File", "&Tools", "&Help", "|", "P&roperties"}));
  EXPECT_EQ(view->GetVekCount(), 0);
}

}  // namespace
