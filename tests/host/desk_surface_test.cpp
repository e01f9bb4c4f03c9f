// What a user sees of the desktop's surface while working on it: the scroll
// bars beside the veks, the outlines of a drag on the screen, the File menu
// of a minimized vek.
#include "tests/host/host_desk.h"

#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/windowwidget.h"
#include "tests/support/test_util.h"
#include "tests/support/window_input.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxView.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct DeskSurface : zotest::HostDesk {
  QScrollBar *bar(const char *name) { return widget->findChild<QScrollBar *>(QLatin1String(name)); }
  bool shown(const char *name) {
    QScrollBar *b = bar(name);
    return b && b->isVisible();
  }
  // The view as the screen shows it now.
  QImage onScreen() {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
  }
  // Opens the menu of the bar's title through the frame and gives the
  // enabled state of the item with the command id as it shows.
  bool menuItemEnabled(int title, unsigned id) {
    bool enabled = false, found = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(zotest::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      for (QAction *a : menu->actions())
        if (a->data().toUInt() == id) {
          found = true;
          enabled = a->isEnabled();
        }
      menu->close();
    });
    QMenuBar *bar = frame->menuBar();
    QAction *titleAction = bar->actions().at(title);
    QPoint at;
    QWindow *w = zotest::topWindowAt(bar, bar->actionGeometry(titleAction).center(), &at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    pf::processPendingMessages();
    EXPECT_TRUE(found) << id;
    return enabled;
  }
};

// A vek reaching under the vertical bar, and below the window: once the
// vertical bar is shown it covers the vek's right edge, so the horizontal bar
// comes too and the vek can be scrolled into view.
TEST_F(DeskSurface, AVekUnderTheVerticalBarBringsTheHorizontalBar) {
  const int w = widget->width(), h = widget->height();
  make(w - 120, h - 60, 110, 120);
  // The user clicks the empty desktop; its release re-evaluates the bars.
  zotest::clickInWindow(widget, QPoint(20, 20));
  EXPECT_TRUE(shown("pf-vscroll"));
  EXPECT_TRUE(shown("pf-hscroll"));
  EXPECT_EQ(pf::clientRect(host.View()).right, w - pf::kScrollBarExtent);
  EXPECT_EQ(pf::clientRect(host.View()).bottom, h - pf::kScrollBarExtent);
  EXPECT_EQ(view->VekOutClient(1), 3);
}

// A vek wholly inside the window needs no bar.
TEST_F(DeskSurface, VeksInsideTheWindowShowNoBar) {
  make(40, 40, 100, 80);
  zotest::clickInWindow(widget, QPoint(300, 300));
  EXPECT_FALSE(shown("pf-vscroll"));
  EXPECT_FALSE(shown("pf-hscroll"));
  EXPECT_EQ(view->VekOutClient(1), 0);
}

// The desktop of a fresh start is the grey of every new desktop.
TEST_F(DeskSurface, TheStartUpDesktopIsGrey) {
  EXPECT_TRUE(zotest::waitUntil([&] { return (onScreen().pixel(200, 200) & 0xffffff) == 0xc0c0c0u; }));
}

// The rubber band of a new vek and the outline of a moved vek show on the
// screen at the pointer while the button is down, and leave with the drag.
TEST_F(DeskSurface, DragOutlinesShowOnTheScreenWhileTheButtonIsDown) {
  // The desktop's colour, once the screen shows the desktop.
  const QImage &backing = pf::widgetOf(host.View())->backing();
  ASSERT_TRUE(zotest::waitUntil([&] { return onScreen().pixel(300, 300) == backing.pixel(300, 300); }));
  const QRgb grey = backing.pixel(300, 300) & 0xffffff;
  ASSERT_TRUE(pressPalette("ZoInkeyVek"));
  QPoint a, b, c;
  QWindow *win = zotest::topWindowAt(widget, QPoint(100, 100), &a);
  zotest::topWindowAt(widget, QPoint(300, 250), &b);
  zotest::topWindowAt(widget, QPoint(200, 180), &c);
  QTest::mousePress(win, Qt::LeftButton, {}, a);
  for (int i = 1; i <= 4; ++i) {
    QTest::mouseMove(win, a + (b - a) * i / 4);
    QApplication::processEvents();
  }
  // The band from (100, 100) to (300, 250), its far edges inside: its edges
  // differ from the desktop, its inside does not.
  EXPECT_TRUE(zotest::waitUntil([&] {
    const QImage s = onScreen();
    return (s.pixel(200, 100) & 0xffffff) != grey && (s.pixel(299, 180) & 0xffffff) != grey &&
           (s.pixel(200, 249) & 0xffffff) != grey;
  }));
  EXPECT_EQ(onScreen().pixel(200, 180) & 0xffffff, grey);
  // Drawn smaller, the old band's far edges are gone from the screen.
  QTest::mouseMove(win, c);
  EXPECT_TRUE(zotest::waitUntil([&] {
    const QImage s = onScreen();
    return (s.pixel(250, 249) & 0xffffff) == grey && (s.pixel(299, 200) & 0xffffff) == grey &&
           (s.pixel(150, 179) & 0xffffff) != grey;
  }));
  QTest::mouseRelease(win, Qt::LeftButton, {}, c);
  pf::processPendingMessages();
  ZoDeskTop *desk = host.Desk();
  ZoSimpleVek *made = desk->FindVekByPoint(desk, 150, 140);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->get_class_name(), "ZoInkeyVek");
}

// A minimized vek turned into a dynamic-load vek is saved as the vek it
// stands for: Save Vek is offered for it as for an icon.
TEST_F(DeskSurface, ADynamicLoadVekCanBeSaved) {
  ZoSimpleVek *vek = make(40, 40, 120, 80);
  vek->iconify();
  ZoIconVek *icon = vek->get_icon();
  ASSERT_NE(icon, nullptr);
  icon->menu_action(102);
  pf::processPendingMessages();
  ZoIconVek *loader = vek->get_icon();
  ASSERT_NE(loader, nullptr);
  ASSERT_STREQ(loader->get_class_name(), "ZoDynamicLoadVek");
  loader->select(1);
  EXPECT_TRUE(menuItemEnabled(0, 35330));
  EXPECT_TRUE(menuItemEnabled(0, 35331));
}

// The view's operations for outside callers, on the selected vek: its file
// name, colours and transparency, whether it shares
// its model.
TEST_F(DeskSurface, ViewOperationsOnTheSelectedVek) {
  EXPECT_EQ(view->SetFileName("C:\\veks\\a.vek"), 0);  // nothing selected
  EXPECT_EQ(view->GetBackground(), 0u);
  ZoSimpleVek *entry = fromPalette("ZoInkeyVek", QPoint(60, 60), QPoint(260, 90));
  ASSERT_NE(entry, nullptr);
  entry->select(1);
  EXPECT_EQ(view->SetFileName("C:\\veks\\a.vek"), 1);
  EXPECT_EQ(view->GetFileName(), "C:\\veks\\a.vek");
  EXPECT_EQ(view->SetBackground(0x00336699u, 1), 1);
  EXPECT_EQ(view->GetBackground(), 0x00336699u);
  EXPECT_EQ(view->Transparent(), 1);
  EXPECT_EQ(view->SetForeground(0x000000FFu), 1);
  EXPECT_EQ(view->GetForeground(), 0x000000FFu);
  EXPECT_EQ(view->IsSharedCopy(), 0);
  ZoSimpleVek *shared = entry->shared_copy();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(view->IsSharedCopy(), 1);
  shared->destroy();
  EXPECT_EQ(view->IsSharedCopy(), 0);
}

// Which plug-in classes no vek uses any more, and their unloading; the
// kernel's own classes are never listed.
TEST_F(DeskSurface, ClassesNoVekUsesAreListedAndUnloaded) {
  auto unused = [&] {
    std::vector<std::string> out;
    const int count = view->GetUnusedClassNameArray(out);
    EXPECT_EQ(count, int(out.size()));
    return out;
  };
  const std::vector<std::string> none;
  ZoSimpleVek *chart = fromPalette("ZoMChartVek", QPoint(60, 60), QPoint(360, 260));
  ASSERT_NE(chart, nullptr);
  ASSERT_STREQ(chart->get_class_name(), "ZoMChartVek");
  EXPECT_EQ(unused(), none);
  // Hidden, it is still in use.
  chart->get_view()->Hide();
  EXPECT_EQ(view->GetVekCount(), 0);
  EXPECT_EQ(view->IsClassUsed("ZoMChartVek"), 1);
  EXPECT_EQ(unused(), none);
  chart->destroy();
  pf::processPendingMessages();
  EXPECT_EQ(view->IsClassUsed("ZoMChartVek"), 0);
  const std::vector<std::string> listed = unused();
  EXPECT_EQ(listed, std::vector<std::string>{"ZoMChartVek"});
  view->UnloadClass(listed);
  EXPECT_EQ(unused(), none);
  // Asked for again, the class is loaded again.
  ZoSimpleVek *again = fromPalette("ZoMChartVek", QPoint(60, 60), QPoint(360, 260));
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->get_class_name(), "ZoMChartVek");
}

// A vek whose class name merely begins like the icon's: typed an icon, it is
// none and stands for no other vek.
struct IconLikeVek : ZoSimpleVek {
  const char *get_class_name() override { return "ZoIconVekLike"; }
};

// Its anchor, from the icon menu it gets, is the anchor of the vek itself:
// never saved, it is to be saved first, and cancelling the save makes
// nothing.
TEST_F(DeskSurface, TheAnchorOfAVekNamedLikeAnIconIsOfThatVek) {
  auto *vek = new IconLikeVek;
  NxRectangle area(40, 40, 120, 80);
  ASSERT_TRUE(vek->create(nullptr, &area, 1, NXBORDER_SOLID));
  vek->show();
  vek->select(1);
  ASSERT_EQ(view->GetType(vek), 3);
  QString asked;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    asked = dialog->windowTitle();
    dialog->reject();
  });
  poll.start();
  EXPECT_TRUE(contextMenuPath(QPoint(100, 80), {"Anch&or..."}));
  EXPECT_TRUE(zotest::waitUntil([&] { return !asked.isEmpty(); }));
  poll.stop();
  EXPECT_EQ(asked, "Save Vek As");
  EXPECT_EQ(vek->get_load_path(), nullptr);
}

}  // namespace
