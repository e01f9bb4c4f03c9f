// The desktop in Japanese: every item of the menu bar in both modes, and of
// the desktop, vek and icon context menus, shows Japanese text.
#include "tests/host/host_desk.h"

#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/base/text.h"
#include "platform/dialog/dialog.h"
#include "tests/host/start_support.h"
#include "tests/support/window_input.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>

#include <string>

namespace {

// The text of an item as a reader sees it, without its accelerator key
// "(&X)", its shortcut after the tab and the names that stay Latin in
// Japanese (the product, the component kinds, units); what is left must hold
// no Latin letter.
bool looksEnglish(QString text) {
  text = text.section('\t', 0, 0);
  text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
  for (const char *kept : {"Vekmosaicworks", "ActiveX", "OLE", "EXE", "KB"}) text.remove(QString::fromLatin1(kept));
  return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

// Every item of the menu and its submenus whose text is English, with the
// path of titles that leads to it.
void collectEnglish(const QMenu *menu, const QString &path, QStringList &english) {
  for (QAction *a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QString at = path + " > " + a->text();
    if (looksEnglish(a->text())) english << at;
    if (a->menu()) collectEnglish(a->menu(), at, english);
  }
}

struct Japanese : zotest::HostDesk {
  zotest::EnvScope language{"ZO_LANGUAGE", "jpn"};
  Japanese() { pf::resetLanguage(); }
  ~Japanese() override { pf::resetLanguage(); }

  QStringList englishInMenuBar() {
    QStringList english;
    for (QAction *a : frame->menuBar()->actions()) {
      if (a->isSeparator()) continue;
      if (looksEnglish(a->text())) english << a->text();
      if (a->menu()) collectEnglish(a->menu(), a->text(), english);
    }
    return english;
  }

  // Right-clicks the view at the point and gives the English items of the
  // context menu that opens (and of its submenus); picks the item with the
  // text if there is one, else closes the menu. Fails when no menu opens.
  QStringList englishInContextMenu(QPoint at, const QString &pick = {}) {
    QStringList english;
    bool opened = false;
    QTimer::singleShot(0, [&] {
      if (!zotest::waitUntil([] { return QApplication::activePopupWidget() != nullptr; })) return;
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (!menu) return;
      opened = true;
      collectEnglish(menu, menu->title(), english);
      QAction *chosen = nullptr;
      for (QAction *a : menu->actions())
        if (!pick.isEmpty() && a->text() == pick) chosen = a;
      if (chosen)
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
      else
        menu->hide();
    });
    QTest::mouseClick(widget, Qt::RightButton, {}, at);
    pf::processPendingMessages();
    EXPECT_TRUE(opened) << "no context menu at " << at.x() << "," << at.y();
    return english;
  }
};

TEST_F(Japanese, EveryMenuAndContextMenuItemIsJapanese) {
  // The menu bar shows the design menus in Japanese.
  ASSERT_FALSE(frame->menuBar()->actions().isEmpty());
  EXPECT_EQ(frame->menuBar()->actions().first()->text(), QString::fromUtf8("ファイル(&F)"));
  EXPECT_EQ(englishInMenuBar(), QStringList{});

  // The desktop's own menu, on the empty desktop.
  EXPECT_EQ(englishInContextMenu(QPoint(400, 300)), QStringList{});

  // A vek's menu; its Minimize item leaves an icon on the desktop.
  make(40, 40, 160, 100);
  EXPECT_EQ(englishInContextMenu(QPoint(100, 80), QString::fromUtf8("最小化(&N)")), QStringList{});
  pf::processPendingMessages();
  ZoSimpleVek *icon = nullptr;
  ZoVekList *all = new ZoVekList;
  host.Desk()->GetAllVekList(&all, nullptr);
  for (unsigned i = 0; all && i < all->length(); ++i)
    if (std::string(all->at(static_cast<int>(i))->get_class_name()) == "ZoIconVek") icon = all->at(static_cast<int>(i));
  delete all;
  ASSERT_NE(icon, nullptr) << "the vek menu's Minimize left no icon";
  NxRectangle *place = icon->get_view()->GetRegion();
  EXPECT_EQ(englishInContextMenu(QPoint(place->X() + int(place->Width() / 2), place->Y() + int(place->Height() / 2))),
            QStringList{});

  // The operational mode's menu bar, after a click on the empty desktop.
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(600, 400));
  pf::processPendingMessages();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
  pf::processPendingMessages();
  ASSERT_TRUE(host.Desk()->IsRuntime());
  EXPECT_EQ(englishInMenuBar(), QStringList{});
  QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
}

// The toolkit's own buttons speak Japanese too: a question's Yes and No.
TEST_F(Japanese, MessageBoxButtonsAreJapanese) {
  QTimer poll;
  QStringList texts;
  zotest::whenModal<QMessageBox>(&poll, [&](QMessageBox *box) {
    for (QAbstractButton *b : box->buttons()) texts << b->text();
    QAbstractButton *no = box->button(QMessageBox::No);
    if (no) zotest::clickInWindow(no);
  });
  EXPECT_EQ(pf::messageBox(nullptr, "?", "Vekmosaicworks", pf::mb::YesNo | pf::mb::IconQuestion), pf::answer::No);
  ASSERT_EQ(texts.size(), 2);
  for (const QString &t : texts) EXPECT_FALSE(looksEnglish(t)) << t.toStdString();
}

}  // namespace
