// Help > Help Topics opens the product's help on its contents, in the
// language of the system.
#include "tests/host/host_desk.h"

#include "dialogs/ZoFormsSupport.h"
#include "dialogs/select/ZOSelectDialogs.h"
#include "platform/base/text.h"
#include "platform/help/help.h"
#include "tests/host/start_support.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QListWidget>
#include <QMenuBar>
#include <QTextBrowser>

namespace {

// Picks the item with the command from the frame's menu bar with the mouse.
bool pickFromMenuBar(CZOMainFrame *frame, unsigned id) {
  QMenuBar *bar = frame->menuBar();
  for (QAction *top : bar->actions()) {
    QMenu *menu = top->menu();
    if (!menu) continue;
    for (QAction *a : menu->actions()) {
      if (a->data().toUInt() != id) continue;
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
      if (!zotest::waitUntil([&] { return menu->isVisible(); })) return false;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      pf::processPendingMessages();
      return true;
    }
  }
  return false;
}

// The text the help window shows, empty when none is open.
QString helpText() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *b = qobject_cast<QTextBrowser *>(w); b && b->isVisible()) return b->toPlainText();
  return {};
}

struct Help : zotest::HostDesk {
  void TearDown() override {
    pf::helpClose();
    HostDesk::TearDown();
  }
};

TEST_F(Help, HelpTopicsOpensTheProductHelpOnItsContents) {
  ASSERT_TRUE(pickFromMenuBar(frame, 57667));
  ASSERT_TRUE(pf::helpIsOpen());
  const std::string showing = pf::helpShowing();
  EXPECT_NE(showing.find("/help/zohelp.html#index"), std::string::npos) << showing;
  const QString text = helpText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Vekmosaicworks Help"))) << text.left(80).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Your first application, step by step")));
}

// Help > Vek Manual... with the vek class picked in the chooser and OK
// clicked opens its manual from the installation in the help window.
TEST_F(Help, EveryShippedVekHasAManual) {
  struct Manual {
    const char *nick, *library, *title;
  };
  const Manual manuals[] = {
      {"Text Entry", "Zokheart", "Text Entry and the desktop's own veks"},
      {"Procedure", "Tolvroutine", "The Procedure vek and the procedure language"},
      {"BASIC", "Tolvbasic", "The BASIC vek and its language"},
      {"Table", "Tolvgrid", "The Table vek"},
      {"Chart", "Tolvchart", "The Chart vek"},
      {"Binary Image", "Tolvimage", "The Binary Image vek"},
      {"Transition Effect", "Tolvvista", "The Transition Effect vek"},
      {"OLE Object", "Zokembed", "The OLE Object vek"},
      {"ActiveX Control", "Zoaxvek", "The ActiveX Control vek"},
      {"Screen Flow", "Tolvcourse", "The Screen Flow vek"},
  };
  for (const Manual &m : manuals) {
    SCOPED_TRACE(m.nick);
    pf::helpClose();
    QTimer poll;
    bool picked = false;
    zotest::whenModal<ZOLoadManual>(&poll, [&](ZOLoadManual *d) {
      QListWidget *list = d->List();
      QListWidgetItem *item = list->findItems(QString::fromUtf8(m.nick), Qt::MatchExactly).value(0);
      if (item) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        picked = list->currentItem() == item;
      }
      QWidget *ok = GetDlgItem(d, IDOK);
      if (!ok)
        if (auto *box = d->findChild<QDialogButtonBox *>()) ok = box->button(QDialogButtonBox::Ok);
      if (ok && picked)
        QTest::mouseClick(ok, Qt::LeftButton);
      else
        d->reject();
    });
    ASSERT_TRUE(pickFromMenuBar(frame, 35333));
    EXPECT_TRUE(picked) << "shown: " << pf::helpShowing();
    const std::string showing = pf::helpShowing();
    EXPECT_NE(showing.find(std::string("/usr/man/") + m.library + ".html"), std::string::npos) << showing;
    EXPECT_TRUE(helpText().startsWith(QString::fromUtf8(m.title))) << helpText().left(60).toStdString();
  }
}

struct JapaneseHelp : Help {
  zotest::EnvScope language{"ZO_LANGUAGE", "jpn"};
  JapaneseHelp() { pf::resetLanguage(); }
  ~JapaneseHelp() override { pf::resetLanguage(); }
};

TEST_F(JapaneseHelp, HelpTopicsShowsTheJapanesePage) {
  ASSERT_TRUE(pickFromMenuBar(frame, 57667));
  const std::string showing = pf::helpShowing();
  EXPECT_NE(showing.find("/help/zohelp.jpn.html#index"), std::string::npos) << showing;
  EXPECT_TRUE(helpText().startsWith(QString::fromUtf8("Vekmosaicworks ヘルプ")));
}

}  // namespace
